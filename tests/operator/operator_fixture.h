#pragma once
// The real program on a fresh data folder, for the operator screens.
#include "main/form_contadores.h"
#include "program/program.h"
#include "program/startup.h"
#include "operator/settings.h"
#include "support/operator_messages.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

namespace zozi::testing {

// Deletes the windows a finished program left behind, so that each test starts alone.
inline void deleteStrayWindows()
{
    QList<QPointer<QWidget>> strays;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget()) strays << w;
    for (const QPointer<QWidget>& w : strays) delete w.data();
}

struct OperatorHall {
    QTemporaryDir dir;
    std::unique_ptr<Program> program;

    ~OperatorHall()
    {
        // Screens by name go while the main screen they talk to still exists.
        if (program) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (const char* name : {"form_login", "Form_Aguarde", "Form_menu", "Form_menu1", "Form_consultas",
                                     "Form_prog_contadores", "Form_prog_maquinas", "Form_palavra_passe", "Form_menu_tv",
                                     "Form_mensagens", "Form_contador", "Form_comunicacao", "Form_maquina", "Form_fecho"})
                delete screens().find(QLatin1String(name));
        }
        program.reset();
        deleteStrayWindows();
    }

    // prepare runs on the shipped databases before the program starts.
    bool start(const std::function<void()>& prepare = {}, const QMap<int, QString>& devicePaths = {}, int demoTables = 0)
    {
        QDir::setCurrent(dir.path());
        if (!prepareDatabases().isEmpty()) return false;
        if (prepare) prepare();
        ProgramOptions o;
        o.dataFolder = dir.path();
        o.splashMs = 0;
        o.devicePaths = devicePaths;
        o.demoTables = demoTables;
        program = std::make_unique<Program>(o);
        QString error;
        if (!program->start(&error)) return false;
        return QTest::qWaitFor([this] { return program->mainScreen() && program->mainScreen()->isVisible(); }, 30000);
    }

    Form_contadores& main() { return *program->mainScreen(); }
    MainContext& ctx() { return program->context(); }
    Screens& screens() { return program->screens(); }
    template <typename T> T* screen(const char* name) { return qobject_cast<T*>(screens().find(QLatin1String(name))); }
    bool visible(const char* name) { return screens().find(QLatin1String(name)) && screens().find(QLatin1String(name))->isVisible(); }

    // The three header buttons: 1 all enabled, 0 all disabled, -1 mixed.
    int header()
    {
        const int n = int(main().Command1->isEnabled()) + int(main().Command_menu->isEnabled())
            + int(main().Command_consulta->isEnabled());
        return n == 3 ? 1 : n == 0 ? 0 : -1;
    }
};

inline QVariant storedPwd()
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    return d.scalar(QStringLiteral("SELECT pwd FROM Parametros ORDER BY id LIMIT 1"));
}

inline void setStoredPwd(const QVariant& pwd)
{
    db::Db d(QString::fromLatin1(db::kComunicacao));
    d.exec(QStringLiteral("UPDATE Parametros SET pwd=?, pwd_por_definir=0"), {pwd});
}

} // namespace zozi::testing
