#pragma once
// ENVIATRAMA: the one exchange through which every subsystem talks to a device.
#include "frame.h"
#include "state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <coroutine>
#include <deque>
#include <string>
#include <vector>

class QSerialPort;

namespace zozi {

struct LinkTiming {
    int replyTimeoutMs = 1000;   // the one-second reply timeout
    int afterWaitMs = 30;        // pause after every wait, also one ended by the timeout
    int afterRejectMs = 10;      // pause before the port is reopened after a rejected reply
    int receivePauseStepMs = 3;  // receive pause per step below speed 10 (at most 30 ms)
    int maxAttempts = 3;         // a rejected reply is resent twice more, then the exchange gives up
    int reopenEveryMs = 3000;    // a closed or lost port is tried again this often until it opens
    int silentBusMs = 10000;     // no device answering this long on an open port is told (a cut cable)
};

class Link;

// The line, taken: one user at a time. Given back when it goes, whichever way its holder ends.
class LineLease {
public:
    LineLease() = default;
    LineLease(Link* link, quint64 id);
    LineLease(LineLease&& o) noexcept;
    LineLease& operator=(LineLease&& o) noexcept;
    LineLease(const LineLease&) = delete;
    LineLease& operator=(const LineLease&) = delete;
    ~LineLease() { give(); }
    void give();
    bool held() const { return !link_.isNull(); }

private:
    QPointer<Link> link_;
    quint64 id_ = 0; // which grant: one forfeited by its owner's end is given back only once
};

// A run that has let the line go between tries at a device it may have put in programming
// mode: the end waits for it as for the line. Given back when it goes, or with its owner.
class BracketMark {
public:
    BracketMark() = default;
    BracketMark(Link* link, quint64 id);
    BracketMark(BracketMark&& o) noexcept;
    BracketMark& operator=(BracketMark&& o) noexcept;
    BracketMark(const BracketMark&) = delete;
    BracketMark& operator=(const BracketMark&) = delete;
    ~BracketMark() { drop(); }
    void drop();

private:
    QPointer<Link> link_;
    quint64 id_ = 0;
};

class Link : public QObject {
    Q_OBJECT
public:
    explicit Link(SharedState& state, QObject* parent = nullptr);
    ~Link() override;

    // Opens path at baud, 8 data bits, no parity, 1 stop bit. On failure the port stays closed
    // and is tried again by its path every reopenEveryMs until it opens (the line is down).
    bool openPort(const QString& path, qint32 baud, QString* error = nullptr);
    // Closes the port on purpose: it is not tried again.
    void closePort();
    bool isOpen() const;
    // The port is wanted but closed (missing, lost, or failed to reopen), and since when.
    bool lineDown() const { return wanted_ && !isOpen(); }
    QDateTime downSince() const { return downSince_; }
    // The port is open, every exchange has gone unanswered for timing().silentBusMs and no
    // device answered during the last whole pass of the polling: the line is cut behind the
    // adapter. What the screens show is from lastAnswer(), the last answer (or the port's
    // opening). Ends with the next answer.
    bool busSilent() const { return silent_; }
    // The polling has been over every device once since the last call.
    void passEnded();
    QDateTime lastAnswer() const { return silentSince_; }
    QString portPath() const { return path_; }
    qint32 baudRate() const { return baud_; }

    // 1 for a validated reply, 0 when the port is closed, another exchange is in flight,
    // the reply timed out or the replies kept failing validation. The awaiting coroutine is
    // resumed when the exchange has ended; the screens stay live meanwhile.
    QCoro::Task<int> ENVIATRAMA(QString endereco, std::uint8_t comando, std::uint8_t registo,
                                std::uint8_t quantidade);
    bool busy() const { return busy_; }

    // The line arbiter: co_await acquire(owner) gives a LineLease once every earlier taker has
    // given the line back, in the order they asked. A taker whose owner is gone by its turn is
    // skipped (its coroutine is never resumed); a taker without an owner always gets its turn. When the owner of the lease is destroyed while it
    // holds the line, its exchange is dropped, its coroutine is never resumed again, and the line
    // passes on: a run never outlives its screen, and never keeps the line from the others.
    struct Turn {
        Link* link;
        QPointer<QObject> owner;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<> h);
        LineLease await_resume() const noexcept;
    };
    Turn acquire(QObject* owner) { return Turn{this, QPointer<QObject>(owner)}; }
    // The one answer to "is the line busy": a tick or a run holds it, or waits for it.
    bool lineTaken() const { return taken_; }
    QObject* lineOwner() const { return owner_; }
    int waitingForLine() const { return int(queue_.size()); }
    // The program is ending: a run closes the bracket of the device it is at and stops there,
    // and one that starts now sends nothing.
    void setWindingDown(bool on) { windingDown_ = on; }
    bool windingDown() const { return windingDown_; }
    // For the end only (the polling asks lineTaken()): a run between tries has a device's
    // bracket open, or may have, while the line is free. Marks whose owner is gone do not count.
    BracketMark markOpenBracket(QObject* owner);
    bool bracketLeftOpen() const;
    // The owner of such a mark, for the log; null when none is named.
    QObject* bracketOwner() const;

    // dados_trama: payload of the next write, clock or message write. Never cleared.
    void setPayload(const std::string& twelveChars);
    void setPayloadBytes(const std::array<std::uint8_t, frame::kDataBytes>& bytes);
    const std::string& dados_trama() const { return dados_trama_; }

    const std::string& trama_envio() const { return trama_envio_; }
    const std::string& trama_resposta() const { return trama_resposta_; }
    std::array<std::uint8_t, frame::kDataBytes> replyData() const { return frame::replyData(trama_resposta_); }
    QString lastReplyText() const { return QString::fromLatin1(text_trama_); }

    double contador_tramas() const { return contador_tramas_; }
    qint64 contador_bf() const { return contador_bf_; }
    int contador_tout() const { return contador_tout_; }
    QString statisticsText() const;

    LinkTiming& timing() { return timing_; }
    SharedState& state() { return state_; }

signals:
    void ledChanged(bool green);             // red when a request goes out, green on an accepted reply
    void resumeRequested();                  // retoma_leitura after a table device was switched off
    void machineSwitchedOff(int machineIndex);
    void lightSwitchedOff(int tableIndex);   // the table's light button is to be disabled
    void frameSent(const QByteArray& frame);
    void exchangeEnded();                    // internal: wakes the waiting exchange
    void lineStateChanged(bool up);          // the port was lost or could not be opened, or is back
    void silenceChanged(bool silent);        // busSilent() changed

private:
    friend class LineLease;
    friend class BracketMark;
    void grant(QObject* owner);
    void giveLine(quint64 id);
    void forfeit(quint64 id);
    void abandonExchange();
    void wakeOnWholeReply(QSerialPort* port);
    // The device a request addressed, fixed when it is sent so that its failures are charged to it.
    struct Target {
        char letter = 0;
        int index = -1; // record in mesas (A, D, F) or maquinas (B); -1 none
    };
    Target findTarget(const QString& address) const;
    void onReadyRead();
    void receive();
    void onTimeout();
    void chargeTimeout();
    void clearCount(const Target& t);
    void endWait();
    void writeRequest();
    struct PauseAwait;
    PauseAwait pause(int ms);
    void lose();
    bool tryReopen();
    void unanswered();
    void checkSilence();
    void endSilence();
    QSerialPort* makePort(const QString& path, qint32 baud, QString* error);

    SharedState& state_;
    QSerialPort* port_ = nullptr;
    QString path_;
    qint32 baud_ = 0;
    LinkTiming timing_;
    QTimer timeout_;
    QTimer receivePause_;
    // The pauses of an exchange: one timer for all of them, none made per exchange.
    QTimer pause_;
    std::coroutine_handle<> pauseWaiter_;

    bool wanted_ = false;        // openPort was asked for and closePort was not
    bool down_ = false;          // lineStateChanged(false) was the last said
    QDateTime downSince_;
    QTimer reopen_;
    // Steady clocks: a change of the wall clock neither raises nor hides the silence.
    QElapsedTimer lastAnswer_;   // since the last answer, or the port's opening
    QElapsedTimer exchange_;     // since the exchange in flight was started
    QElapsedTimer quiet_;        // since the start of the first exchange left unanswered after it
    bool silent_ = false;
    QDateTime silentSince_;
    bool answeredInPass_ = true; // an answer (or the port's opening) since the pass began
    bool passSilent_ = false;    // the last whole pass had no answer
    bool busy_ = false;
    quint64 exchangeId_ = 0; // which exchange busy_ stands for
    bool waiting_ = false;
    std::coroutine_handle<> replyWaiter_;   // the exchange suspended on its reply
    struct Waiter {
        std::coroutine_handle<> h;
        QPointer<QObject> owner;
        bool owned = false; // a null owner above is a gone owner only when there was one
        bool gone() const { return owned && !owner; }
    };
    bool taken_ = false;                    // a lease is out
    bool windingDown_ = false;
    quint64 leaseId_ = 0;
    QPointer<QObject> owner_;               // the holder's owner, when it named one
    QMetaObject::Connection ownerGone_;
    std::deque<Waiter> queue_;
    struct Mark {
        quint64 id;
        QPointer<QObject> owner;
        bool owned;
    };
    std::vector<Mark> marks_;
    quint64 markId_ = 0;
    bool resposta_recebida_ = false;
    bool sem_resposta_ = true;
    bool desistir_ = false;
    Target target_;

    std::string trama_envio_ = std::string(frame::kLength, '0');
    std::string trama_resposta_ = std::string(frame::kLength, '0');
    std::string dados_trama_ = std::string(frame::kPayloadChars, '0');
    std::string text_trama_;

    double contador_tramas_ = 0;
    qint64 contador_bf_ = 0;
    int contador_tout_ = 0;
};

} // namespace zozi
