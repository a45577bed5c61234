#include "form_programa_tarifas.h"

#include "common/db.h"
#include "common/language.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "link/frame.h"
#include "link/polling.h"
#include "prices.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>

namespace zozi {

namespace {
constexpr std::uint8_t reg_modo_programacao = 186;
constexpr int kPrimeiraTabela = 1;
constexpr int kUltimaTabela = kMaxTables;   // every table, 41 to 48 too
const QString kErro = QStringLiteral("Error while programming");
const QString kHold = QStringLiteral("tarifas");
} // namespace

TariffLine tariffLineFor(Link& link, Poller& poller)
{
    TariffLine l;
    // The screen may outlive the polling when the program closes.
    QPointer<Link> lk(&link);
    QPointer<Poller> pl(&poller);
    l.tomar = [lk](QObject* owner) -> QCoro::Task<LineLease> {
        if (!lk) co_return LineLease{};
        co_return co_await lk->acquire(owner);
    };
    l.reter = [pl](bool on) {
        if (pl) on ? pl->hold(kHold) : pl->release(kHold);
    };
    l.escrever = [lk](QString endereco, std::uint8_t registo, std::uint8_t quantidade, std::string dados) -> QCoro::Task<int> {
        if (!lk) co_return 0;
        lk->setPayload(dados);
        co_return co_await lk->ENVIATRAMA(endereco, frame::cmd_escrever, registo, quantidade);
    };
    return l;
}

int centsFromStored(const QVariant& v)
{
    return prices::centsFromStored(v).value_or(-1);
}

Form_programa_tarifas::Form_programa_tarifas(SharedState& s, int idioma, TariffLine line, QWidget* parent)
    : QWidget(parent, Qt::Window), s_(s), idioma_(idioma), line_(std::move(line))
{
    setObjectName(QStringLiteral("Form_programa_tarifas"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quorvila Zozi - Programação de Contadores"));
    resize(1024, 768);
    setAutoFillBackground(true);
    setBackground(this, 0xFFC0C0);

    Label_aguarde = new QLabel(this);
    Label_aguarde->setObjectName(QStringLiteral("Label_aguarde"));
    Label_aguarde->setGeometry(128, 344, 801, 49);
    Label_aguarde->setAlignment(Qt::AlignCenter);
    Label_aguarde->setAutoFillBackground(true);
    setBackground(Label_aguarde, 0xC0FFFF);
    QFont grande(QStringLiteral("Arial Rounded MT Bold"));
    grande.setPointSize(24);
    Label_aguarde->setFont(grande);
    Label_horas = new QLabel(this);
    Label_horas->setObjectName(QStringLiteral("Label_horas"));
    Label_horas->setGeometry(900, 10, 110, 38);
    Label_horas->setAlignment(Qt::AlignCenter);

    Timer_tarifa_especial.setSingleShot(true);
    connect(&Timer_tarifa_especial, &QTimer::timeout, this, &Form_programa_tarifas::Timer_tarifa_especial_Timer);
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this,
            [this] { Label_horas->setText(screenframe::timeText()); });
}

Form_programa_tarifas::~Form_programa_tarifas()
{
    if (retido_ && line_.reter) line_.reter(false);
}

void Form_programa_tarifas::Form_Load()
{
    Label_aguarde->setText(tr4({"Aguarde por favor...", "Please wait...", "Por favor espere...",
                                "S'il vous plaît attendre..."}, idioma_));
    Label_horas->setText(screenframe::timeText());
    Timer1.start();
    Timer_tarifa_especial.start(100);
}

void Form_programa_tarifas::pedido()
{
    if (!passando_) Timer_tarifa_especial.start(100);
}

bool Form_programa_tarifas::pendente() const
{
    for (int n = kPrimeiraTabela; n <= kUltimaTabela; ++n)
        if (s_.programar_tarifa_especial[n] || s_.programar_tarifa_normal[n]) return true;
    return false;
}

void Form_programa_tarifas::Timer_tarifa_especial_Timer()
{
    Timer_tarifa_especial.stop();
    if (passando_) return;
    if (!pendente()) {
        close();
        return;
    }
    passagem();
}

QCoro::Task<> Form_programa_tarifas::passagem()
{
    // The polling is held first, then the pass takes the line in its turn: it never talks over
    // another exchange, and nothing talks over its own.
    if (!retido_) {
        retido_ = true;
        line_.reter(true);
    }
    passando_ = true;
    bool falhou = false;
    QStringList impossiveis;
    {
    LineLease linha = co_await line_.tomar(this);
    for (int n = kPrimeiraTabela; n <= kUltimaTabela; ++n) {
        for (const bool especial : {true, false}) {
            // Read at the moment the pass comes to it: a tile may flag or drop it meanwhile.
            bool& pedidoFlag = especial ? s_.programar_tarifa_especial[n] : s_.programar_tarifa_normal[n];
            if (!pedidoFlag) continue;
            QString porque;
            const Resultado r = co_await programa(n, especial, &porque);
            bool& flag = especial ? s_.programar_tarifa_especial[n] : s_.programar_tarifa_normal[n];
            if (r == Resultado::Falhou) {
                // Left pending; the other tables go on and this one is tried again later.
                falhou = true;
                continue;
            }
            flag = false;
            if (r == Resultado::Impossivel) {
                impossiveis << porque;
                continue;
            }
            s_.tarifa_esp_activa_mesa[n] = especial;
            try {
                db::Db d(QString::fromLatin1(db::kTarifas));
                d.exec(QStringLiteral("UPDATE lista_contadores SET tarifa_esp_activa=? WHERE CONTADOR=?"),
                       {especial ? 1 : 0, n});
            } catch (const db::DbError& e) {
                if (avisar) avisar(QStringLiteral("Error"), e.message());
            }
        }
    }
    }
    passando_ = false;
    retido_ = false;
    line_.reter(false);

    if (!impossiveis.isEmpty() && avisar)
        avisar(QStringLiteral("Error"), kErro + QStringLiteral("\n\n") + impossiveis.join(QLatin1Char('\n')));
    if (falhou) {
        if (!avisado_ && avisar) avisar(QStringLiteral("Error"), kErro);
        avisado_ = true;
        // Out of the operator's way; the next tile request brings it forward again.
        hide();
        Timer_tarifa_especial.start(retryMs_);
        co_return;
    }
    avisado_ = false;
    if (pendente())
        Timer_tarifa_especial.start(100);
    else
        close();
}

QCoro::Task<bool> Form_programa_tarifas::escreveAteAceitar(QString endereco, std::uint8_t registo, std::string dados)
{
    for (int i = 0; i < kTentativasModo; ++i) {
        if (i > 0) co_await espera(10, this);
        const bool ok1 = co_await line_.escrever(endereco, registo, 1, dados) == 1;
        if (ok1) co_return true;
    }
    co_return false;
}

QCoro::Task<Form_programa_tarifas::Resultado> Form_programa_tarifas::programa(int n, bool especial, QString* porque)
{
    const QString endereco = s_.mesas[n - 1].endereco;
    if (endereco.isEmpty()) {
        *porque = QStringLiteral("Table %1: no timer").arg(n);
        co_return Resultado::Impossivel;
    }
    std::array<int, 10> precos{};
    try {
        db::Db d(QString::fromLatin1(db::kTarifas));
        QSqlQuery q = d.exec(QStringLiteral("SELECT %1 FROM lista_contadores WHERE CONTADOR=? ORDER BY id LIMIT 1")
                                 .arg(prices::fieldList(especial)),
                             {n});
        if (!q.next()) {
            *porque = QStringLiteral("Table %1: no prices stored").arg(n);
            co_return Resultado::Impossivel;
        }
        for (int p = 0; p < 10; ++p) {
            precos[std::size_t(p)] = centsFromStored(q.value(p));
            if (precos[std::size_t(p)] < 0) {
                *porque = QStringLiteral("Table %1: price %2 \"%3\" is not valid").arg(n).arg(p + 1).arg(q.value(p).toString());
                co_return Resultado::Impossivel;
            }
        }
    } catch (const db::DbError& e) {
        // The database may come back: tried again like a timer that did not answer.
        *porque = e.message();
        co_return Resultado::Falhou;
    }

    // All ten prices are known good before the bracket opens: a set is never cut short by them.
    std::string dados(frame::kPayloadChars, '0');
    dados[0] = '1';
    const bool ok2 = co_await escreveAteAceitar(endereco, reg_modo_programacao, dados);
    if (!ok2) co_return Resultado::Falhou;
    for (int p = 1; p <= 10; ++p) {
        const int v = precos[std::size_t(p - 1)];
        dados = prices::payload(v);
        const bool ok3 = co_await line_.escrever(endereco, prices::reg_tarifa(p), 2, dados) == 1;
        if (!ok3) co_return Resultado::Falhou;
    }
    dados[0] = '0';
    dados[1] = '0';
    const bool ok4 = co_await escreveAteAceitar(endereco, reg_modo_programacao, dados);
    if (!ok4) co_return Resultado::Falhou;
    co_return Resultado::Programado;
}

void Form_programa_tarifas::closeEvent(QCloseEvent* e)
{
    // Closed by hand with work left: it goes on in the background until the timers accept.
    if (pendente()) {
        e->ignore();
        hide();
        return;
    }
    Timer_tarifa_especial.stop();
    Timer1.stop();
    if (retido_) {
        retido_ = false;
        line_.reter(false);
    }
    e->accept();
}

} // namespace zozi
