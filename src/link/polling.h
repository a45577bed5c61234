#pragma once
// The polling tick: one full pass over the hall per tick of Timer_ler.
#include "exchange.h"
#include "state.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <array>
#include <functional>
#include <vector>

namespace zozi {

// What the tick needs of the screens. The main screen implements it; tests may fake it.
class PollingHost {
public:
    virtual ~PollingHost() = default;
    virtual void tileModoDeJogo(int k, std::uint8_t mode) = 0;
    virtual void tileActualizar(int k, qint32 cents) = 0;
    virtual void tileCor(int k, const QString& cor) = 0;

    virtual bool lightingEnabled() const = 0;
    virtual void lightButtonEnabled(int i, bool enabled) = 0;
    virtual void lightButtonLamp(int i, bool on) = 0;

    // Sub-totals: cents per table position and whether the read failed; last = highest position read.
    virtual void showSubtotals(const std::array<qint64, 49>& cents, const std::array<bool, 49>& failed, int last) = 0;
    virtual void machineActualizar(int position, qint32 cents) = 0;

    // End of tick requests; each ends when its work has ended. The tick has given the line
    // back by then: a run takes it again itself.
    virtual QCoro::Task<> runCashUp() = 0;
    virtual QCoro::Task<> runMessageSend() = 0;
    virtual QCoro::Task<> runMessageRead() = 0;
    virtual void closeAguarde() = 0;
    virtual void openConfigScreen(int code) = 0;
    virtual void reloadInstallation() = 0;
    // After retoma_leitura: header buttons enabled, an open table-timer editor closed.
    virtual void resumed() = 0;
    virtual void databaseProblem(const QString& message) = 0;
    // The clear of a paid game's amount landed in the game that started over it (position k),
    // which now shows cents: the operator checks that game.
    virtual void clearLandedInPlay(int k, qint32 cents) { (void)k, (void)cents; }
    // Money counted while it could not be stored has been stored, and the receipts that were
    // asked for it wait in TaloesPorNumerar for their numbers.
    virtual void receiptsStored() {}
};

class Poller : public QObject {
    Q_OBJECT
public:
    Poller(SharedState& state, Link& link, PollingHost& host, QObject* parent = nullptr);

    // Timer_ler: on or off. The timer also stays quiet while any hold is taken.
    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    bool running() const { return enabled_ && holds_.isEmpty(); }
    // Screens and long device work hold the polling; it resumes when the last hold is released.
    void hold(const QString& who);
    void release(const QString& who);
    bool held() const { return !holds_.isEmpty(); }
    bool inTick() const { return inTick_; }
    // No tick in progress, nobody on the line, and no run between tries at a device it may have
    // left in programming mode: the port may be closed or reopened. The end asks the same.
    bool lineIdle() const { return !inTick_ && !link_.busy() && !link_.lineTaken() && !link_.bracketLeftOpen(); }

    // Timer_ler: starts a tick unless one is running or the polling is held or off. The tick
    // takes the line from the arbiter, so it never runs between a screen run's frames.
    void tick();
    // Asks that no new tick starts; ended() tells once the tick in progress (if any) is over.
    void stopTicks();
    bool stopped() const { return stopping_; }
    // A tick is due: the poll timer or the resume after a tick runs.
    bool scheduled() const { return timer_.isActive() || resume_.isActive(); }
    void retoma_leitura();

    // Sub-total request of the main screen (pedido_subtotal).
    void requestSubtotals() { pedido_subtotal_ = true; }
    bool subtotalPending() const { return pedido_subtotal_; }

    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
    void setSubtotalPauseMs(int ms) { subtotalPauseMs_ = ms; }
    void setReloadPauseMs(int ms) { reloadPauseMs_ = ms; }
    quint64 ticks() const { return ticks_; }

signals:
    void tickFinished();
    void ticksStopped(); // after stopTicks, once no tick is in progress

private:
    // f: a named callable of the awaiting coroutine, never a temporary (GCC 12 destroys a
    // temporary made inside a co_await twice); it outlives the step.
    template <typename F>
    QCoro::Task<> guarded(const char* step, const F& f);
    template <typename F>
    QCoro::Task<> guarded(const char* step, F&& f) = delete;
    void updateTimer();
    void tickEnded();
    QCoro::Task<> cycle();
    std::string clockPayload();
    QCoro::Task<> rowWork(int r);
    QCoro::Task<bool> writeBytes(QString address, std::uint8_t reg, std::vector<std::uint8_t> bytes);
    QCoro::Task<bool> sendMessageBlock(int k, QString address);
    // What the timer of a payment waiting for its hand-over shows now.
    enum class PaidGame { NoReply, Same, Gone, Wait };
    // countNow: the games count is read afresh rather than taken from the last looks (before the
    // paid flag is written: a game played wholly between two looks may show the same amount).
    QCoro::Task<PaidGame> lookAtPaidGame(int k, QString address, bool countNow = false);
    // The timer's games count (register 72), -1 when it did not answer.
    QCoro::Task<qint32> readGames(QString address);
    // The games count of the stopped game the timer shows with valor: read once, then known
    // for as long as every look at the timer finds that same game. -1 when it did not answer.
    QCoro::Task<qint32> gamesOf(int k, QString address, qint32 valor);
    // A look that found the timer of table position k showing estado and valor.
    void lookedAt(int k, std::uint8_t estado, qint32 valor);
    void forgetGames(int k) { jogoSeguido_[std::size_t(k)] = {}; }
    void forgetAllGames() { jogoSeguido_.fill({}); }
    QCoro::Task<> handOver(int k, QString address);
    // The check of the paid flag after a booked hand-over (conferir_pago); done, it is forgotten.
    QCoro::Task<> checkHandedOver(int k, QString address);
    QCoro::Task<> checkStoppedGame(int k, QString address, qint32 valor);
    void storeUnsavedReceived();
    QCoro::Task<> lampReads();
    QCoro::Task<> lightCommand(bool afterRow);
    QCoro::Task<> subtotals();
    QCoro::Task<> machines();
    QCoro::Task<> requests();

    SharedState& s_;
    Link& link_;
    PollingHost& host_;
    QTimer timer_;
    QTimer resume_;            // after a tick: the shot timer_ would have fired next
    QElapsedTimer tickClock_;  // since the shot that started the tick
    bool enabled_ = false;
    QSet<QString> holds_;
    bool inTick_ = false;
    bool stopping_ = false;
    bool pedido_subtotal_ = false;
    int subtotalPauseMs_ = 200;
    int reloadPauseMs_ = 200;
    quint64 ticks_ = 0;
    QElapsedTimer retryClock_;
    std::array<qint32, kMaxTables> pagoVisto_ = filled(-1); // amount a stopped timer showed as paid
    // The stopped game each timer showed at every look since its games count was read (valor -1:
    // none followed, jogos -1: not read). A game cannot start and end between two looks of an
    // unbroken polling; anything that breaks it (a failed exchange, a hold, a stop, another run
    // on the line, a restart) forgets the count, which is then read again.
    std::array<IdentidadeJogo, kMaxTables> jogoSeguido_{};
    bool pollingBroken_ = true;     // held, stopped or reloaded since the last tick
    double framesAtTickEnd_ = -1;   // the line's frame count when the last tick gave it back
    int timeoutsSeen_ = 0;          // the line's timeouts at the last look within the row
    static std::array<qint32, kMaxTables> filled(qint32 v)
    {
        std::array<qint32, kMaxTables> a;
        a.fill(v);
        return a;
    }
    QString lastFailure_;      // step, device and what went wrong, last logged
    int repeatedFailures_ = 0; // times it came again since
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

} // namespace zozi
