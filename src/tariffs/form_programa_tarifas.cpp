#include "form_programa_tarifas.h"

#include "common/failure.h"
#include "common/db.h"
#include "common/language.h"
#include "common/screenframe.h"
#include "common/vbcolor.h"
#include "common/wait.h"
#include "link/exchange.h"
#include "prices.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>

namespace zozi {

namespace {
constexpr int kPrimeiraTabela = 1;
constexpr int kUltimaTabela = kMaxTables;   // every table, 41 to 48 too
const QString kErro = QStringLiteral("Error while programming");
Q_LOGGING_CATEGORY(lcTarifas, "zozi.tariffs.pass")
} // namespace

TariffLine tariffLineFor(Link& link)
{
    TariffLine l;
    // The screen may outlive the link when the program closes.
    QPointer<Link> lk(&link);
    l.tomar = [lk](QObject* owner) -> QCoro::Task<LineLease> {
        if (!lk) co_return LineLease{};
        co_return co_await lk->acquire(owner);
    };
    l.escrever = timerprog::exchangeOn(link);
    l.marcar = [lk](QObject* owner) { return lk ? lk->markOpenBracket(owner) : BracketMark{}; };
    l.parando = [lk] { return lk && lk->windingDown(); };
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

Form_programa_tarifas::~Form_programa_tarifas() = default;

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

bool Form_programa_tarifas::parando() const { return line_.parando && line_.parando(); }

QCoro::Task<> Form_programa_tarifas::passagem()
{
    // The polling goes on: each timer's bracket takes the line in its turn, and the tick runs
    // between timers.
    passando_ = true;
    bool falhou = false;
    QStringList impossiveis;
    // Whatever escapes is logged and the pass still ends here: the requests stay pending and are
    // tried again, and the line went back with the bracket that held it.
    try {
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
    } catch (...) {
        qCWarning(lcTarifas).noquote() << "the automatic tariff pass broke off:"
                                       << escapedText(std::current_exception());
        falhou = true;
    }
    passando_ = false;

    if (!impossiveis.isEmpty() && avisar)
        avisar(QStringLiteral("Error"), kErro + QStringLiteral("\n\n") + impossiveis.join(QLatin1Char('\n')));
    if (falhou) {
        // Not while the program ends: a pass it cut short has nothing to tell.
        if (!avisado_ && !parando()) {
            if (avisar) avisar(QStringLiteral("Error"), kErro);
            avisado_ = true;
        }
        // Out of the operator's way; the next tile request brings it forward again.
        hide();
        Timer_tarifa_especial.start(retryMs_);
        emit passEnded();
        co_return;
    }
    avisado_ = false;
    if (pendente())
        Timer_tarifa_especial.start(100);
    else
        close();
    emit passEnded();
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

    // A timer the polling has switched off is not served: its request waits until it is back.
    if (!s_.mesas[n - 1].activo || parando()) co_return Resultado::Falhou;
    // The line for this timer's bracket only.
    LineLease linha = co_await line_.tomar(this);
    if (!s_.mesas[n - 1].activo || parando()) co_return Resultado::Falhou;
    // A timer that does not answer lets the line go between its tries: a dead one never keeps
    // the polling out for more than one reply timeout at a time.
    using timerprog::Pause;
    const std::function<QCoro::Task<Pause>(int)> entreTentativas = [this, &linha, n](int pausa) -> QCoro::Task<Pause> {
        // Its reply may be what was lost: the end waits for this timer's closing write.
        BracketMark aberto = line_.marcar ? line_.marcar(this) : BracketMark{};
        linha.give();
        co_await espera(pausa, this);
        if (!s_.mesas[n - 1].activo) co_return Pause::Leave;
        linha = co_await line_.tomar(this);
        if (!s_.mesas[n - 1].activo) co_return Pause::Leave;
        co_return parando() ? Pause::Close : Pause::Retry;
    };
    const timerprog::Line prog{line_.escrever, entreTentativas, this};
    // Only the timer; a price is not repeated, and a failed set is left as it stands. A failed
    // opening is followed by one closing write.
    const timerprog::Retries tentativas{kTentativasModo, kPausaModoMs, 1, 0, false};
    const timerprog::Target alvo{endereco, {}, false};
    // All ten prices are known good before the bracket opens: a set is never cut short by them.
    const timerprog::Outcome o = co_await timerprog::programTimer(prog, tentativas, alvo, precos);
    co_return o.ok() ? Resultado::Programado : Resultado::Falhou;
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
    e->accept();
}

} // namespace zozi
