#include "exchange.h"

#include <QDateTime>

#include <QMetaMethod>
#include <QScopeGuard>
#include <QSerialPort>
#include <algorithm>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace zozi {

Link::Link(SharedState& state, QObject* parent) : QObject(parent), state_(state)
{
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, &Link::onTimeout);
    receivePause_.setSingleShot(true);
    connect(&receivePause_, &QTimer::timeout, this, &Link::receive);
    // Precise: the pauses between frames are part of what the devices expect.
    pause_.setSingleShot(true);
    pause_.setTimerType(Qt::PreciseTimer);
    connect(&pause_, &QTimer::timeout, this, [this] {
        if (auto h = std::exchange(pauseWaiter_, {})) h.resume();
    });
    connect(&reopen_, &QTimer::timeout, this, [this] { tryReopen(); });
}

Link::~Link() { closePort(); }

void Link::wakeOnWholeReply(QSerialPort* port)
{
    // The line wakes the program once a whole reply can be waiting instead of at every
    // character: one wakeup per exchange rather than 29, which is most of the polling's CPU.
    // Reads stay non-blocking, and a shorter reply still ends by the timeout, as before.
    const int fd = port ? int(port->handle()) : -1;
    termios t{};
    if (fd < 0 || ::tcgetattr(fd, &t) != 0) return;
    t.c_cc[VMIN] = frame::kLength;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(fd, TCSANOW, &t);
}

QSerialPort* Link::makePort(const QString& path, qint32 baud, QString* error)
{
    auto* port = new QSerialPort(this);
    port->setPortName(path);
    bool ok = port->open(QIODevice::ReadWrite);
    ok = ok && port->setBaudRate(baud) && port->setDataBits(QSerialPort::Data8)
        && port->setParity(QSerialPort::NoParity) && port->setStopBits(QSerialPort::OneStop)
        && port->setFlowControl(QSerialPort::NoFlowControl);
    if (ok && port->baudRate() != baud) ok = false; // the device refused the rate
    if (!ok) {
        if (error) *error = port->errorString();
        port->close();
        delete port;
        return nullptr;
    }
    wakeOnWholeReply(port);
    connect(port, &QSerialPort::readyRead, this, &Link::onReadyRead);
    connect(port, &QSerialPort::errorOccurred, this, [this, port](QSerialPort::SerialPortError e) {
        // A vanished adapter: close so that every exchange fails at once instead of hanging.
        if (e == QSerialPort::ResourceError && port == port_ && port_->isOpen()) {
            port_->close();
            lose();
        }
    });
    return port;
}

bool Link::openPort(const QString& path, qint32 baud, QString* error)
{
    closePort();
    wanted_ = true;
    path_ = path;
    baud_ = baud;
    port_ = makePort(path, baud, error);
    if (!port_) {
        lose();
        return false;
    }
    endSilence();
    if (down_) {
        down_ = false;
        downSince_ = {};
        emit lineStateChanged(true);
    }
    return true;
}

void Link::closePort()
{
    wanted_ = false;
    reopen_.stop();
    endSilence();
    if (!port_) return;
    port_->close();
    port_->deleteLater();
    port_ = nullptr;
}

bool Link::isOpen() const { return port_ && port_->isOpen(); }

void Link::lose()
{
    if (!wanted_) return;
    // The line down notice says it from here.
    endSilence();
    if (!reopen_.isActive()) reopen_.start(std::max(100, timing_.reopenEveryMs));
    if (down_) return;
    down_ = true;
    downSince_ = QDateTime::currentDateTime();
    emit lineStateChanged(false);
}

bool Link::tryReopen()
{
    // Never under an exchange that is waiting: the next timer shot tries again.
    if (!wanted_ || busy_) return false;
    if (isOpen()) {
        reopen_.stop();
        return true;
    }
    if (port_) {
        port_->close();
        port_->deleteLater();
        port_ = nullptr;
    }
    // By its path: a replugged adapter is a new device behind the same name.
    port_ = makePort(path_, baud_, nullptr);
    if (!port_) return false;
    reopen_.stop();
    endSilence();
    down_ = false;
    downSince_ = {};
    emit lineStateChanged(true);
    return true;
}

void Link::setPayload(const std::string& s)
{
    for (int i = 0; i < frame::kPayloadChars; ++i)
        if (i < int(s.size())) dados_trama_[i] = s[i];
}

void Link::setPayloadBytes(const std::array<std::uint8_t, frame::kDataBytes>& b)
{
    dados_trama_ = frame::encodePayload(b);
}

Link::Target Link::findTarget(const QString& address) const
{
    Target t;
    if (address.isEmpty()) return t;
    t.letter = address.front().toLatin1();
    auto match = [&](auto fieldOf, int preferred, int count) {
        if (preferred >= 0 && preferred < count && fieldOf(preferred) == address) return preferred;
        for (int i = 0; i < count; ++i)
            if (fieldOf(i) == address) return i;
        return -1;
    };
    switch (t.letter) {
    case 'A':
        t.index = match([&](int i) { return state_.mesas[i].endereco; }, state_.mesa_actual, kMaxTables);
        break;
    case 'D':
        t.index = match([&](int i) { return state_.mesas[i].endereco_disp; }, state_.mesa_actual, kMaxTables);
        break;
    case 'F':
        t.index = match([&](int i) { return state_.mesas[i].endereco_luz; },
                        state_.pedido_luz - 1, kMaxTables);
        break;
    case 'B':
        t.index = match([&](int i) { return state_.maquinas[i].endereco; }, state_.maquina_actual, kMaxMachines);
        break;
    default: break;
    }
    return t;
}

// Suspends the exchange for ms on the link's own pause timer. Once the lease's owner is gone
// the exchange is abandoned and the pause never ends, so it never returns into a freed run.
struct Link::PauseAwait {
    Link* link;
    int ms;
    bool await_ready() const noexcept { return ms <= 0; }
    void await_suspend(std::coroutine_handle<> h)
    {
        link->pauseWaiter_ = h;
        link->pause_.start(ms);
    }
    void await_resume() const noexcept {}
};

Link::PauseAwait Link::pause(int ms) { return PauseAwait{this, ms}; }

void Link::writeRequest()
{
    // "$" and the request in one write straight to the line: through the port's buffer it
    // would cost a write notification and another turn of the event loop per exchange.
    char out[1 + frame::kLength];
    out[0] = '$';
    std::memcpy(out + 1, trama_envio_.data(), std::size_t(frame::kLength));
    const int fd = int(port_->handle());
    qint64 done = 0;
    if (fd >= 0 && port_->bytesToWrite() == 0) {
        const ssize_t n = ::write(fd, out, sizeof out);
        if (n > 0) done = n;
    }
    if (done < qint64(sizeof out)) {
        // What the line did not take at once (or a port without a descriptor) goes the buffered way.
        port_->write(out + done, qint64(sizeof out) - done);
        port_->flush();
    }
}

namespace {
// Suspends the exchange until endWait resumes it.
struct ReplyAwait {
    std::coroutine_handle<>* slot;
    const bool* done;
    bool await_ready() const noexcept { return *done; }
    void await_suspend(std::coroutine_handle<> h) noexcept { *slot = h; }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<int> Link::ENVIATRAMA(QString endereco, std::uint8_t comando, std::uint8_t registo,
                                  std::uint8_t quantidade)
{
    if (busy_) co_return 0;
    if (!isOpen()) co_return 0; // the reopen timer brings the port back
    busy_ = true;
    exchange_.start();
    QPointer<Link> self(this);
    const quint64 exchange = ++exchangeId_;
    // However the exchange leaves (a slot of frameSent may throw into it), it is over then.
    const auto over = qScopeGuard([self, exchange] {
        if (self && self->exchangeId_ == exchange) {
            self->timeout_.stop();
            self->waiting_ = false;
            self->busy_ = false;
        }
    });

    const std::string address = endereco.toStdString();
    trama_envio_ = frame::buildRequest(address, comando, registo, quantidade, dados_trama_);
    target_ = findTarget(endereco);
    sem_resposta_ = true;
    desistir_ = false;
    bool rejected = true;

    for (int attempt = 0; attempt < timing_.maxAttempts && !desistir_; ++attempt) {
        if (!isOpen()) { desistir_ = true; break; }
        // Drop stale input first, so that a fast reply is never thrown away.
        port_->clear(QSerialPort::Input);
        port_->readAll();
        writeRequest();
        if (isSignalConnected(QMetaMethod::fromSignal(&Link::frameSent)))
            emit frameSent(QByteArray::fromStdString(trama_envio_));
        resposta_recebida_ = false;
        sem_resposta_ = true;
        emit ledChanged(false);
        contador_tramas_ += 1;
        timeout_.start(timing_.replyTimeoutMs);

        waiting_ = true;
        co_await ReplyAwait{&replyWaiter_, &resposta_recebida_};
        waiting_ = false;
        co_await pause(timing_.afterWaitMs);
        if (!self) co_return 0;

        if (sem_resposta_) break; // timed out: the timeout has charged the device
        rejected = frame::validateReply(trama_resposta_, trama_envio_) != frame::ReplyVerdict::Ok;
        if (rejected) {
            ++contador_bf_;
            co_await pause(timing_.afterRejectMs);
            if (!self) co_return 0;
            // Reopening the port throws away both buffers. When it does not open again the line
            // is down: the reopen timer keeps trying by the port's path.
            if (port_) {
                port_->close();
                if (!port_->open(QIODevice::ReadWrite) || !port_->setBaudRate(baud_)) {
                    port_->close();
                    desistir_ = true;
                    lose();
                } else {
                    wakeOnWholeReply(port_);
                }
            }
            continue;
        }
        clearCount(target_);
        resposta_recebida_ = false;
        break;
    }

    int result = (!sem_resposta_ && !rejected && !desistir_) ? 1 : 0;
    if (result == 0 && !sem_resposta_ && rejected) {
        // Out of attempts on bad replies: one failure of the device, like a timeout.
        chargeTimeout();
        sem_resposta_ = true;
    }
    busy_ = false;
    if (result == 1) endSilence();
    else if (isOpen()) unanswered();
    co_return result;
}

void Link::unanswered()
{
    if (!quiet_.isValid()) quiet_ = exchange_;
    checkSilence();
}

void Link::passEnded()
{
    passSilent_ = !answeredInPass_;
    answeredInPass_ = false;
    if (isOpen()) checkSilence();
}

void Link::checkSilence()
{
    // A pass over many silent devices may last longer than silentBusMs while one device still
    // answers in each: that is no cut line.
    if (silent_ || !passSilent_ || !quiet_.isValid() || quiet_.elapsed() < timing_.silentBusMs) return;
    silent_ = true;
    silentSince_ = QDateTime::currentDateTime().addMSecs(-lastAnswer_.elapsed());
    emit silenceChanged(true);
}

// An answer, or the port opened, closed or was lost: silence is counted afresh from here.
void Link::endSilence()
{
    lastAnswer_.start();
    quiet_.invalidate();
    answeredInPass_ = true;
    passSilent_ = false;
    if (!silent_) return;
    silent_ = false;
    emit silenceChanged(false);
}

void Link::abandonExchange()
{
    replyWaiter_ = {};
    timeout_.stop();
    receivePause_.stop();
    pause_.stop();
    pauseWaiter_ = {};
    waiting_ = false;
    busy_ = false;
}

bool Link::Turn::await_ready() const noexcept
{
    if (link->taken_ || !link->queue_.empty()) return false;
    link->grant(owner);
    return true;
}

void Link::Turn::await_suspend(std::coroutine_handle<> h)
{
    link->queue_.push_back({h, owner, !owner.isNull()});
}

LineLease Link::Turn::await_resume() const noexcept { return LineLease(link, link->leaseId_); }

void Link::grant(QObject* owner)
{
    taken_ = true;
    ++leaseId_;
    owner_ = owner;
    QObject::disconnect(ownerGone_);
    if (owner)
        ownerGone_ = connect(owner, &QObject::destroyed, this, [this, id = leaseId_] { forfeit(id); });
}

void Link::forfeit(quint64 id)
{
    if (id != leaseId_ || !taken_) return;
    // The holder's run is never resumed again: its exchange ends here, unanswered.
    if (waiting_ || busy_) abandonExchange();
    giveLine(id);
}

void Link::giveLine(quint64 id)
{
    if (id != leaseId_ || !taken_) return;
    QObject::disconnect(ownerGone_);
    owner_.clear();
    ++leaseId_; // the lease just given back no longer counts
    // The next taker whose owner still lives gets the line, from the event loop: never from
    // inside the giver, which may be a coroutine frame going away.
    while (!queue_.empty()) {
        Waiter w = queue_.front();
        queue_.pop_front();
        if (w.gone()) continue;
        grant(w.owner);
        QMetaObject::invokeMethod(this, [this, w, id = leaseId_] {
            if (!w.gone() && id == leaseId_) w.h.resume();
        }, Qt::QueuedConnection);
        return; // the line passes on still taken
    }
    taken_ = false;
}

LineLease::LineLease(Link* link, quint64 id) : link_(link), id_(id) {}

LineLease::LineLease(LineLease&& o) noexcept : link_(o.link_), id_(o.id_) { o.link_.clear(); }

LineLease& LineLease::operator=(LineLease&& o) noexcept
{
    if (this != &o) {
        give();
        link_ = o.link_;
        id_ = o.id_;
        o.link_.clear();
    }
    return *this;
}

void LineLease::give()
{
    if (!link_) return;
    Link* l = link_;
    link_.clear();
    l->giveLine(id_);
}

BracketMark Link::markOpenBracket(QObject* owner)
{
    marks_.push_back({++markId_, QPointer<QObject>(owner), owner != nullptr});
    return BracketMark(this, markId_);
}

bool Link::bracketLeftOpen() const
{
    // A run whose owner went is never resumed: its mark would hold the end for nothing.
    return std::any_of(marks_.begin(), marks_.end(), [](const Mark& m) { return !m.owned || m.owner; });
}

QObject* Link::bracketOwner() const
{
    for (const Mark& m : marks_)
        if (m.owner) return m.owner;
    return nullptr;
}

BracketMark::BracketMark(Link* link, quint64 id) : link_(link), id_(id) {}

BracketMark::BracketMark(BracketMark&& o) noexcept : link_(o.link_), id_(o.id_) { o.link_.clear(); }

BracketMark& BracketMark::operator=(BracketMark&& o) noexcept
{
    if (this != &o) {
        drop();
        link_ = o.link_;
        id_ = o.id_;
        o.link_.clear();
    }
    return *this;
}

void BracketMark::drop()
{
    if (!link_) return;
    auto& marks = link_->marks_;
    marks.erase(std::remove_if(marks.begin(), marks.end(), [this](const Link::Mark& m) { return m.id == id_; }),
                marks.end());
    link_.clear();
}

void Link::clearCount(const Target& t)
{
    switch (t.letter) {
    case 'A': state_.mesas[t.index].timeouts_contador = 0; break;
    case 'D': state_.mesas[t.index].timeouts_disp = 0; break;
    case 'B': state_.maquinas[t.index].timeouts = 0; break;
    default: break; // a lighting interface's count is cleared by the light pass
    }
}

void Link::onReadyRead()
{
    if (!port_ || !port_->isOpen()) return;
    const int steps = 10 - std::min<int>(state_.velocidade_com, 10);
    if (steps <= 0) {
        receive();
    } else if (!receivePause_.isActive()) {
        receivePause_.start(steps * timing_.receivePauseStepMs);
    }
}

void Link::receive()
{
    if (!port_ || !port_->isOpen()) return;
    // The receive event comes once a whole reply can be waiting; a partial reply waits for the rest.
    if (port_->bytesAvailable() < frame::kLength) return;
    const QByteArray in = port_->readAll();
    trama_resposta_.assign(in.constData(), frame::kLength);
    text_trama_ = trama_resposta_;
    if (frame::precheckReply(trama_resposta_) != frame::ReplyVerdict::Ok) return;
    if (!waiting_) return; // a late reply: only the buffer changes
    timeout_.stop();
    sem_resposta_ = false;
    resposta_recebida_ = true;
    emit ledChanged(true);
    endWait();
}

void Link::endWait()
{
    emit exchangeEnded();
    if (auto h = std::exchange(replyWaiter_, {})) h.resume();
}

void Link::onTimeout()
{
    if (!busy_ || !waiting_) return; // only an exchange arms the timeout
    resposta_recebida_ = true;
    sem_resposta_ = true;
    chargeTimeout();
    endWait();
}

void Link::chargeTimeout()
{
    contador_tout_ += 1;
    desistir_ = true;
    if (contador_tout_ >= 1000) contador_tout_ = 0;
    const int i = target_.index;
    const bool switchOff = !state_.fecho_em_curso;
    switch (target_.letter) {
    case 'A': {
        if (i < 0) break;
        auto& m = state_.mesas[i];
        if (++m.timeouts_contador >= kTimerTimeoutLimit) {
            m.timeouts_contador = 0;
            if (switchOff) {
                m.activo = false;
                if (!m.numero.isEmpty()) emit resumeRequested();
            }
        }
        break;
    }
    case 'D': {
        if (i < 0) break;
        auto& m = state_.mesas[i];
        if (++m.timeouts_disp >= kDisplayTimeoutLimit) {
            m.timeouts_disp = 0;
            if (switchOff) {
                m.activo_disp = false;
                if (!m.numero.isEmpty()) emit resumeRequested();
            }
        }
        break;
    }
    case 'F': {
        if (i < 0 || !state_.mesas[i].activo_luz) break;
        auto& m = state_.mesas[i];
        if (++m.timeouts_luz >= kLightTimeoutLimit) {
            m.timeouts_luz = 0;
            if (switchOff) {
                m.activo_luz = false;
                emit lightSwitchedOff(i);
                if (!m.numero.isEmpty()) emit resumeRequested();
            }
            if (state_.pedido_luz == i + 1) state_.pedido_luz = 0; // the light command is dropped
        }
        break;
    }
    case 'B': {
        if (i < 0) break;
        auto& mq = state_.maquinas[i];
        if (++mq.timeouts >= kMachineTimeoutLimit) {
            mq.timeouts = 0;
            if (switchOff) {
                mq.activa = false;
                if (!mq.numero.isEmpty()) emit machineSwitchedOff(i);
            }
        }
        break;
    }
    default: break;
    }
}

QString Link::statisticsText() const
{
    return QStringLiteral("N.º Tramas: %1 TOut: %2 BF: %3")
               .arg(qint64(contador_tramas_))
               .arg(contador_tout_)
               .arg(contador_bf_)
        + QString(14, QLatin1Char(' ')) + lastReplyText();
}

} // namespace zozi
