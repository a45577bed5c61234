/*
 * Turns request frames into device actions and replies, and gives tests and the control socket one
 * place to drive the simulated hall. Bytes from the line are cut into frames by reader_, decide()
 * finds the device, applies armed games and faults and builds the reply, and onReceived() hands it
 * to the line with its timing. respond() takes the same route through decide() but returns the
 * reply to the caller. Devices read time from the shared clock_, passed in at each call, so
 * methods that depend on elapsed time advance the device before they read or change it.
 */
#include "simulator.h"

#include "demo.h"
#include "machine_interface.h"
#include "pty_line.h"
#include "table_timer.h"

#include <algorithm>

namespace zozi::sim {

namespace {
constexpr int kBitsPerChar = 10;           // start, 8 data, stop
constexpr int kRequestChars = 1 + frame::kLength; // '$' and the frame

QString text(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

// Why parseRequest refused a frame, for the log.
QString refusal(std::string_view f)
{
    // The size test comes first because the later ones index the frame. The checksum is blamed
    // only when characters 2 to 27 are all upper-case hex and the closing '%' is in place; other
    // refusals count as malformed.
    if (f.size() == std::size_t(frame::kLength) && f[28] == '%'
        && std::all_of(f.begin() + 2, f.begin() + 28, [](char c) { return frame::isUpperHex(c); })
        && frame::decodeByte(f[26], f[27]) != frame::checksum(f))
        return QStringLiteral("bad checksum");
    return QStringLiteral("malformed");
}
} // namespace

Simulator::Simulator(QObject* parent) : QObject(parent)
{
    // Only the interval is set here; setDemo() starts the timer. Without the demo, this timer does
    // not move the devices along.
    demoTimer_.setInterval(500);
    connect(&demoTimer_, &QTimer::timeout, this, &Simulator::tick);
}

// Defaulted here and not in the header because the unique_ptr members need the complete PtyLine
// and Demo types to delete them.
Simulator::~Simulator() = default;

// --- line

bool Simulator::openLink(const QString& linkPath, QString* error)
{
    // The old line goes first, so its cleanup of the symlink cannot touch the new one. If opening
    // then fails, the simulator is left with no line.
    closeLink();
    auto line = std::make_unique<PtyLine>();
    if (!line->open(linkPath, error)) return false;
    connect(line.get(), &PtyLine::received, this, &Simulator::onReceived);
    line_ = std::move(line);
    return true;
}

void Simulator::closeLink() { line_.reset(); }

QString Simulator::linkPath() const { return line_ ? line_->linkPath() : QString(); }

int Simulator::clientBaud() const { return line_ ? line_->clientBaud() : 0; }

int Simulator::effectiveLineRate() const { return lineRate_ == kFollowClient ? clientBaud() : lineRate_; }

void Simulator::onReceived(const QByteArray& bytes)
{
    for (const std::string& f : reader_.push(std::string_view(bytes.constData(), std::size_t(bytes.size())))) {
        Outcome o = decide(f);
        logIn(f, o);
        if (o.reply.empty() || !line_) continue;
        const int baud = effectiveLineRate();
        // At 9600 baud this is 10,000,000 / 9600 = 1041 us a character. A rate of 0, also what an
        // unknown client rate gives, makes charUs 0: no wire time, and the reply goes out in one
        // write.
        const qint64 charUs = baud > 0 ? qint64(kBitsPerChar) * 1'000'000 / baud : 0;
        // A pseudo-terminal delivers the request without wire time, so the time it would have
        // taken is added here, on top of any delay fault. The reply's own time comes from the
        // pacing in send().
        const qint64 delayUs = o.delayMs * 1000 + kRequestChars * charUs;
        // The entry is prepared now but appended when the first byte goes out. It then carries the
        // real sending time, and a reply dropped from the queue is not logged as sent.
        LogEntry out{0, {}, true, text(f).mid(1, frame::kAddressChars), QString::fromStdString(o.reply), o.fault, {}};
        line_->send(QByteArray::fromStdString(o.reply), delayUs, charUs, [this, out]() mutable {
            out.time = QDateTime::currentDateTime();
            log_.append(out);
        });
    }
}

// --- requests

Outcome Simulator::respond(std::string_view frame29)
{
    // The reply is logged at once and delayMs is only reported in the outcome; nothing waits here.
    Outcome o = decide(frame29);
    logIn(frame29, o);
    if (!o.reply.empty())
        log_.append({0, {}, true, text(frame29).mid(1, frame::kAddressChars), QString::fromStdString(o.reply), o.fault, {}});
    return o;
}

// Refused frames are logged too, so the address is cut from the raw text and may be meaningless in
// a malformed one.
void Simulator::logIn(std::string_view f, const Outcome& o)
{
    log_.append({0, {}, false, text(f).mid(1, frame::kAddressChars), text(f), o.fault, o.note});
}

// Carries a request through fixed stages: parse, find the device, check the start mark, silent
// fault, armed game, handling, vanish fault, reply, reply faults. Each early return leaves reply
// empty and says why in note. A fault is taken only when its stage is reached, so a request that
// stops earlier leaves the later ones armed.
Outcome Simulator::decide(std::string_view f)
{
    Outcome o;
    const auto request = frame::parseRequest(f);
    if (!request) {
        o.note = refusal(f);
        return o;
    }
    const auto it = find(QString::fromStdString(request->address));
    if (it == devices_.end()) {
        o.note = QStringLiteral("no such device");
        return o;
    }
    Device& d = **it;
    // Displays are addressed with '*' and every other type with '/'; a mismatch counts as no
    // answer, even though the address exists.
    if (request->start != (d.type() == DeviceType::Display ? '*' : '/')) {
        o.note = QStringLiteral("wrong start mark");
        return o;
    }
    // Taken before the device handles the request, so a silent device neither changes state nor
    // uses up a game armed on this frame.
    if (d.faults().take(FaultKind::Silent)) {
        o.fault = faultName(FaultKind::Silent);
        o.note = QStringLiteral("silent");
        return o;
    }
    // A game armed on this frame starts or stops around it.
    const auto armed = std::find_if(armed_.begin(), armed_.end(), [&](const ArmedGame& g) {
        return g.address == d.address() && g.command == request->command && g.reg == request->p2;
    });
    std::optional<ArmedGame> game;
    if (armed != armed_.end()) {
        // Copied and erased before it is played, so it fires once. It is spent even if the device
        // then rejects the command or the game is in the wrong state.
        game = *armed;
        armed_.erase(armed);
    }
    auto play = [&] {
        if (auto* t = dynamic_cast<TableTimer*>(&d)) game->start ? t->startGame(clock_.now()) : t->stopGame(clock_.now());
    };
    // With Before, the device answers from the state after the game started or stopped; with
    // After, the reply still shows the earlier state and the next request sees the change.
    if (game && game->at == At::Before) play();
    const auto data = d.handle(*request, clock_.now());
    if (game && game->at == At::After) play();
    if (!data) {
        o.note = QStringLiteral("command not supported");
        return o;
    }
    if (d.faults().take(FaultKind::Vanish)) {
        // The request took effect; the device is gone before it could answer.
        o.fault = faultName(FaultKind::Vanish);
        o.note = QStringLiteral("vanished");
        // This destroys the device that d refers to and invalidates it, so nothing below may run;
        // the return has to follow directly.
        devices_.erase(it);
        return o;
    }
    o.reply = frame::buildReply(request->address, request->command, request->p2, request->p3, *data);
    QStringList faults;
    // Several faults can hit one reply. Each works on the result of the one before, and Short
    // comes last so that it cuts the already altered text.
    for (FaultKind k : {FaultKind::CorruptChecksum, FaultKind::WrongEcho, FaultKind::BadStart, FaultKind::Short}) {
        if (const auto fault = d.faults().take(k)) {
            o.reply = applyFault(*fault, o.reply);
            faults << describeFault(*fault, false);
        }
    }
    // A delay leaves the text alone; the milliseconds go to the caller, and onReceived() adds them
    // to the sending time.
    if (const auto fault = d.faults().take(FaultKind::Delay)) {
        o.delayMs = fault->delayMs;
        faults << describeFault(*fault, false);
    }
    o.fault = faults.join(QLatin1Char(','));
    // A Short fault can remove the whole reply. The callers then send and log nothing outgoing,
    // while fault still names the cause.
    if (o.reply.empty()) o.note = QStringLiteral("reply cut to nothing");
    return o;
}

// --- devices

std::vector<std::unique_ptr<Device>>::const_iterator Simulator::find(const QString& key) const
{
    // A serial can read like another device's address ("D200041" is the address of D200002):
    // serials are looked up first.
    const std::string k = key.toStdString();
    const auto bySerial = std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d->serial() == k; });
    if (bySerial != devices_.end()) return bySerial;
    return std::find_if(devices_.begin(), devices_.end(), [&](const auto& d) { return d->address() == k; });
}

Device* Simulator::addDevice(const QString& serial, QString* error)
{
    const auto sn = normaliseSerial(serial);
    if (!sn) {
        if (error) *error = QStringLiteral("a serial is a type letter A, D, F or B and six digits: %1").arg(serial);
        return nullptr;
    }
    const QString address = QString::fromStdString(frame::sn_para_endereco(*sn));
    if (find(address) != devices_.end()) {
        if (error) *error = QStringLiteral("a device with address %1 exists").arg(address);
        return nullptr;
    }
    devices_.push_back(makeDevice(*sn));
    // Brings the new device to the simulation's time before anyone can read it.
    devices_.back()->advance(clock_.now());
    // Devices are held by unique_ptr, so this pointer survives growth of the vector. It dies when
    // the device is removed, which a vanish fault can also do during a request.
    return devices_.back().get();
}

bool Simulator::removeDevice(const QString& key)
{
    const auto it = find(key);
    if (it == devices_.end()) return false;
    devices_.erase(it);
    return true;
}

Device* Simulator::device(const QString& key) const
{
    const auto it = find(key);
    return it == devices_.end() ? nullptr : it->get();
}

std::vector<Device*> Simulator::devices() const
{
    std::vector<Device*> out;
    for (const auto& d : devices_) out.push_back(d.get());
    return out;
}

// dynamic_cast passes null through, so an unknown key and a device of another type both give null.
// The game methods below rely on that for their false result.
TableTimer* Simulator::timer(const QString& key) const { return dynamic_cast<TableTimer*>(device(key)); }

MachineInterface* Simulator::machine(const QString& key) const { return dynamic_cast<MachineInterface*>(device(key)); }

QJsonObject Simulator::describe(const QString& key)
{
    Device* d = device(key);
    if (!d) return {};
    d->advance(clock_.now());
    return d->describe(clock_.now());
}

// --- hall

QString Simulator::tableTimerSerial(int table) { return QStringLiteral("A%1").arg(100000 + table); }
QString Simulator::tableDisplaySerial(int table) { return QStringLiteral("D%1").arg(200000 + table); }
QString Simulator::tableLightSerial(int table) { return QStringLiteral("F%1").arg(300000 + table); }
QString Simulator::machineSerial(int machine) { return QStringLiteral("B%1").arg(400000 + machine); }

bool Simulator::loadHall(const QList<int>& tables, const QList<int>& machines, bool displays, bool lights,
                         QString* error)
{
    // All numbers are checked before anything is created, so a rejected list leaves the hall as it
    // was.
    const auto bad = [](int n) { return n < 1 || n > 999; };
    if (std::any_of(tables.begin(), tables.end(), bad) || std::any_of(machines.begin(), machines.end(), bad)) {
        if (error) *error = QStringLiteral("table and machine numbers run from 1 to 999");
        return false;
    }
    const auto ensure = [this](const QString& serial) {
        // Compares serials only. find() would also match addresses, and D200041 would seem present
        // when only D200002 is.
        const std::string k = serial.toStdString();
        if (std::none_of(devices_.begin(), devices_.end(), [&](const auto& d) { return d->serial() == k; }))
            addDevice(serial);
        return serial;
    };
    for (int n : tables) {
        HallTable t{n, ensure(tableTimerSerial(n)), displays ? ensure(tableDisplaySerial(n)) : QString(),
                    lights ? ensure(tableLightSerial(n)) : QString()};
        // An entry with the same number is replaced, so loading a table again, or naming it twice
        // in one list, leaves one entry.
        std::erase_if(hallTables_, [n](const HallTable& h) { return h.number == n; });
        hallTables_.push_back(t);
    }
    for (int n : machines) {
        std::erase_if(hallMachines_, [n](const HallMachine& h) { return h.number == n; });
        hallMachines_.push_back({n, ensure(machineSerial(n))});
    }
    // Later loads append to what is already there, so both lists are sorted again over old and new
    // entries.
    std::sort(hallTables_.begin(), hallTables_.end(), [](auto& a, auto& b) { return a.number < b.number; });
    std::sort(hallMachines_.begin(), hallMachines_.end(), [](auto& a, auto& b) { return a.number < b.number; });
    return true;
}

// --- memory

std::optional<std::vector<std::uint8_t>> Simulator::readMemory(const QString& key, MemorySpace space, int first,
                                                               int count, QString* error)
{
    Device* d = device(key);
    Memory* m = !d ? nullptr : space == MemorySpace::Messages ? d->messages() : &d->registers();
    // Memory itself tolerates runs past the end, but here they are refused whole: first = 250 with
    // count = 6 is accepted, with count = 7 it is not.
    if (!m || first < 0 || count < 1 || first + count > Memory::kSize) {
        if (error) *error = !d ? QStringLiteral("no such device") : !m ? QStringLiteral("no message memory")
                                                                     : QStringLiteral("range outside 0..255");
        return std::nullopt;
    }
    // Catches up first so that the bytes reflect the current simulated time and not the last
    // request.
    d->advance(clock_.now());
    std::vector<std::uint8_t> out;
    for (int i = 0; i < count; ++i) out.push_back(m->at(first + i));
    return out;
}

bool Simulator::writeMemory(const QString& key, MemorySpace space, int first, std::span<const std::uint8_t> bytes,
                            QString* error)
{
    Device* d = device(key);
    Memory* m = !d ? nullptr : space == MemorySpace::Messages ? d->messages() : &d->registers();
    if (!m || first < 0 || bytes.empty() || first + int(bytes.size()) > Memory::kSize) {
        if (error) *error = !d ? QStringLiteral("no such device") : !m ? QStringLiteral("no message memory")
                                                                     : QStringLiteral("range outside 0..255");
        return false;
    }
    // The elapsed time is settled on the old contents; otherwise the next advance would apply it
    // on top of the bytes written here.
    d->advance(clock_.now());
    for (std::size_t i = 0; i < bytes.size(); ++i) m->set(first + int(i), bytes[i]);
    return true;
}

// --- faults

bool Simulator::setFault(const QString& key, const Fault& fault)
{
    Device* d = device(key);
    if (!d) return false;
    d->faults().arm(fault);
    return true;
}

bool Simulator::clearFaults(const QString& key)
{
    if (key.isEmpty()) {
        for (auto& d : devices_) d->faults().clear();
        return true;
    }
    Device* d = device(key);
    if (!d) return false;
    d->faults().clear();
    return true;
}

// --- games

bool Simulator::startGame(const QString& key)
{
    auto* t = timer(key);
    return t && t->startGame(clock_.now());
}

bool Simulator::armGame(const QString& key, bool start, At at, int command, int reg)
{
    auto* t = timer(key);
    if (!t) return false;
    // One armed game per timer. It is keyed by address because that is what a request carries,
    // whichever key the caller used.
    std::erase_if(armed_, [&](const ArmedGame& g) { return g.address == t->address(); });
    armed_.push_back({t->address(), start, at, command, reg});
    return true;
}

bool Simulator::gameArmed(const QString& key) const
{
    const auto* t = timer(key);
    return t && std::any_of(armed_.begin(), armed_.end(), [&](const ArmedGame& g) { return g.address == t->address(); });
}

bool Simulator::stopGame(const QString& key)
{
    auto* t = timer(key);
    return t && t->stopGame(clock_.now());
}

bool Simulator::setAmount(const QString& key, std::uint32_t cents)
{
    auto* t = timer(key);
    if (!t) return false;
    // Time already played is accounted for before the amount is replaced, so it is not charged on
    // top of the new value.
    t->advance(clock_.now());
    t->setAmount(cents);
    return true;
}

bool Simulator::setWaiterCall(const QString& key, bool on)
{
    auto* t = timer(key);
    if (t) t->setWaiterCall(on);
    return t;
}

bool Simulator::setAlarm(const QString& key, bool on)
{
    auto* t = timer(key);
    if (t) t->setAlarm(on);
    return t;
}

bool Simulator::setMetersInFreeMode(const QString& key, bool on)
{
    auto* t = timer(key);
    if (t) t->setMetersInFreeMode(on);
    return t;
}

bool Simulator::acknowledge(const QString& key)
{
    auto* t = timer(key);
    if (t) t->acknowledge();
    return t;
}

bool Simulator::addCredits(const QString& key, int credits)
{
    auto* m = machine(key);
    if (m) m->addCredits(credits, clock_.now());
    return m;
}

// --- clock and demo

void Simulator::advance(qint64 ms)
{
    clock_.advance(ms);
    // A clock step alone changes no device; the tick makes its effect visible before the call
    // returns.
    tick();
}

void Simulator::setNow(const QDateTime& t)
{
    clock_.set(t);
    tick();
}

void Simulator::freezeClock(bool on) { clock_.freeze(on); }

void Simulator::setDemo(bool on, quint32 seed)
{
    // Switching on while already on builds a new Demo from the seed, so the sequence starts over.
    demo_ = on ? std::make_unique<Demo>(seed) : nullptr;
    if (on) {
        demoTimer_.start();
        tick();
    } else {
        demoTimer_.stop();
    }
}

void Simulator::tick()
{
    const QDateTime now = clock_.now();
    // The demo steps first and the devices follow with the same reading of the clock, so games it
    // has just started or stopped are brought up to the same instant.
    if (demo_) demo_->step(*this, now);
    for (auto& d : devices_) d->advance(now);
}

} // namespace zozi::sim
