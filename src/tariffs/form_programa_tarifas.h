#pragma once
// The automatic tariff screen: writes a table's special or normal set of ten prices into its
// timer when the table's tile asks for it (programar_tarifa_especial / programar_tarifa_normal),
// records the switch once the timer has accepted the prices, and closes itself when nothing
// is left to do. A table whose timer did not accept its prices stays pending and is tried again.
// The polling goes on meanwhile: the line is taken for one timer's bracket at a time, and a
// timer the polling has switched off waits until it is back.
#include "link/state.h"

#include "link/exchange.h"
#include "timerprogramming.h"

#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

class QLabel;

namespace zozi {

class Link;

// How the screen reaches the serial line.
struct TariffLine {
    // Takes the line for owner: ends once every earlier user has given it back.
    std::function<QCoro::Task<LineLease>(QObject* owner)> tomar;
    // One exchange with a timer, with the twelve payload characters.
    timerprog::Exchange escrever;
    // Tells the end, while the line is let go, that a timer may be in programming mode. Empty: not told.
    std::function<BracketMark(QObject* owner)> marcar;
    // The program is ending: a timer's bracket is closed and no other is opened. Empty: never.
    std::function<bool()> parando;
};

// The real line: the program's link, taken from the arbiter for one timer at a time.
TariffLine tariffLineFor(Link& link);

// Cents from a stored price (prices::centsFromStored): whole cents as stored, or a price text with a decimal comma
// ("1,50"); -1 when it is not a price the timer can take (0..65535 cents).
int centsFromStored(const QVariant& v);

class Form_programa_tarifas : public QWidget {
    Q_OBJECT
public:
    Form_programa_tarifas(SharedState& s, int idioma, TariffLine line, QWidget* parent = nullptr);
    ~Form_programa_tarifas() override;

    // Messages for the operator; they never block.
    std::function<void(const QString& title, const QString& text)> avisar;

    // Captions and clock; the pass comes due 100 ms later.
    void Form_Load();
    // A tile flagged a request: the pass comes due soon, unless one is running.
    void pedido();
    // The pass over tables 1..48.
    void Timer_tarifa_especial_Timer();

    bool pendente() const;
    bool passando() const { return passando_; }
    // Pause before a table whose timer failed is tried again.
    void setRetryMs(int ms) { retryMs_ = ms; }
    // Opening and closing writes are repeated this many times at most, this far apart.
    static constexpr int kTentativasModo = 5;
    static constexpr int kPausaModoMs = 10;

    QLabel* Label_aguarde;
    QLabel* Label_horas;
    QTimer Timer_tarifa_especial;
    QTimer Timer1;

signals:
    // A pass has ended, whatever it came to.
    void passEnded();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Resultado { Programado, Falhou, Impossivel };
    QCoro::Task<> passagem();
    QCoro::Task<Resultado> programa(int n, bool especial, QString* porque);
    bool parando() const;

    SharedState& s_;
    int idioma_;
    TariffLine line_;
    bool passando_ = false;
    bool avisado_ = false;   // the failure was told; quiet until a table succeeds again
    int retryMs_ = 30000;
};

} // namespace zozi
