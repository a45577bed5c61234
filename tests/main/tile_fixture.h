#pragma once
// Shared pieces of the tile tests: a fresh data folder, a fake main screen and a tile whose
// handlers can be called directly.
#include "common/db.h"
#include "common/media.h"
#include "link/handover.h"
#include "app/context.h"
#include "main/receipt.h"
#include "main/sound.h"
#include "program/startup.h"
#include "main/tileservices.h"
#include "main/usercontrol1.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <memory>

namespace zozi::testing {

// The current folder while it lives, with the shipped databases. Pictures missing from it
// are drawn in memory.
class DataFolder {
public:
    DataFolder() : before_(QDir::currentPath())
    {
        QDir::setCurrent(dir_.path());
        problem = prepareDatabases();
    }
    ~DataFolder() { QDir::setCurrent(before_); }
    QString path() const { return dir_.path(); }
    QString problem;

private:
    QString before_;
    QTemporaryDir dir_;
};

inline QVariant scalar(const char* file, const QString& sql, const QVariantList& binds = {})
{
    db::Db d(QString::fromLatin1(file));
    return d.scalar(sql, binds);
}

inline void execSql(const char* file, const QString& sql, const QVariantList& binds = {})
{
    db::Db d(QString::fromLatin1(file));
    d.exec(sql, binds);
}

class FakeServices : public TileServices {
public:
    FakeServices()
    {
        for (auto& b : botoes) {
            b = std::make_unique<QPushButton>();
            b->setEnabled(true);
        }
    }
    QPushButton* lightButton(int index) override { return botoes[std::size_t(index)].get(); }
    void showAviso(const QString& text) override { avisos << (text.isNull() ? QStringLiteral("<Aviso>") : text); }
    void openProgramaTarifas() override
    {
        ++tarifasAbertas;
        if (aoAbrirTarifas) aoAbrirTarifas();
    }
    void tellOperator(const QString&, const QString& text) override { mensagens << text; }
    ReceiptPrinter& receiptPrinter() override { return printer; }

    std::array<std::unique_ptr<QPushButton>, 48> botoes;
    QStringList avisos;
    QStringList mensagens;
    int tarifasAbertas = 0;
    std::function<void()> aoAbrirTarifas;
    ReceiptPrinter printer;
};

// The handlers are the tile's own slots; tests call them as the events would.
class Tile : public UserControl1 {
public:
    Tile(MainContext& ctx, int mesa) : UserControl1(ctx)
    {
        setMesa(QStringLiteral("Mesa %1").arg(mesa));
        ctx.state.mesas[mesa - 1].numero = QString::number(mesa);
        setPaymentWaits(1, 1);
    }
    using UserControl1::Command_pagar_Click;
    using UserControl1::Command_preco_esp_Click;
    using UserControl1::Image_empregado_Click;
    using UserControl1::Timer_alarme_Timer;
    using UserControl1::Timer_euro_Timer;
    using UserControl1::z_Click;

    template <typename T = QWidget>
    T* child(const char* name) { return findChild<T*>(QString::fromLatin1(name)); }
    QPushButton* pagar() { return child<QPushButton>("Command_pagar"); }
    QPushButton* precoEsp() { return child<QPushButton>("Command_preco_esp"); }
    QTimer* timer(const char* name) { return findChild<QTimer*>(QString::fromLatin1(name)); }
    QString imagem(const char* name) { return child(name)->property("imagem").toString(); }

    // A game stopped with an amount due and the prompt's first tick: the pay button shows.
    void paradoPorPagar(qint32 cents)
    {
        modo_de_jogo(1);
        Actualizar(cents);
        modo_de_jogo(0);
        Actualizar(cents);
        Timer_euro_Timer();
        QVERIFY(!pagar()->isHidden());
    }
};

// Non-blank lines of a PDF's text, trimmed.
inline QStringList pdfLines(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    QStringList out;
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty()) out << l.trimmed();
    return out;
}

// What every tile test starts from: a fresh data folder, shared state with every last game
// paid, a fake main screen and sounds recorded instead of played.
struct TileWorld {
    std::unique_ptr<DataFolder> folder;
    SharedState state;
    MainContext ctx{state};
    std::unique_ptr<FakeServices> services;
    std::unique_ptr<Sound::Recorder> sounds;

    void resetWorld()
    {
        folder = std::make_unique<DataFolder>();
        state = SharedState{};
        for (int i = 0; i < 48; ++i) state.mesas[i].jogo_pago = true;
        services = std::make_unique<FakeServices>();
        ctx.services = services.get();
        ctx.idioma = 0;
        ctx.aguardeVisible = false;
        sounds = std::make_unique<Sound::Recorder>();
    }
    void clearWorld()
    {
        sounds.reset();
        ctx.services = nullptr;
        services.reset();
        folder.reset();
    }
};

} // namespace zozi::testing
