/*
 * Turns a line of JSON into an action on the simulator and a JSON reply. The line is parsed to an
 * object, and a Commands instance made for that one request looks up the handler, turns away
 * fields the command does not take and hands the rest over as Args, which checks types and ranges.
 * Handlers act through the Simulator, or on a device's fault list, and return their own reply
 * fields, to which run() adds "ok". A failed check throws Refused, and handle() turns that into a
 * reply with "ok" false and the reason. Apart from the constant command table, nothing is kept
 * here between requests.
 */
#include "control.h"

#include "hall.h"
#include "machine_interface.h"
#include "simulator.h"
#include "table_timer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

namespace zozi::sim {

namespace {

// Carries the text for the client from a failed check to ControlProtocol::handle(), the one place
// that catches it. It has no standard exception base, so a handler for std::exception would not
// see it.
struct Refused {
    QString why;
};

// Since this never returns, callers can use a value right after its check without an else branch
// or a dummy return.
[[noreturn]] void refuse(const QString& why) { throw Refused{why}; }

// Typed access to the fields of one request; every accessor refuses a wrong value.
class Args {
public:
    // Keeps a reference, not a copy, so the request object must outlive the Args. In run() both
    // last for the whole handler call.
    explicit Args(const QJsonObject& o) : o_(o) {}

    // A field set to null counts as present. The typed accessors then refuse it as a wrong type,
    // and do not use their fallback.
    bool has(const char* key) const { return o_.contains(QLatin1String(key)); }
    QJsonValue value(const char* key) const { return o_.value(QLatin1String(key)); }

    // Reads a required whole number, with both limits included. JSON does not tell 3 from 3.0, so
    // both pass, while 3.5 and the text "3" are refused.
    qint64 integer(const char* key, qint64 min, qint64 max) const
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined()) refuse(QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
        // NaN stands in for anything that is not a number. The range is compared as double, before
        // the cast, because converting an out-of-range double to an integer is undefined
        // behaviour.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || d != std::floor(d) || d < double(min) || d > double(max))
            refuse(QStringLiteral("\"%1\" must be a whole number from %2 to %3").arg(QLatin1String(key)).arg(min).arg(max));
        return qint64(d);
    }
    // The fallback is not held to the range. Callers use that to pass a value no request can send,
    // such as -1 for a "count" from 1 up, so that an absent field stays distinct.
    qint64 integer(const char* key, qint64 min, qint64 max, qint64 fallback) const
    {
        return has(key) ? integer(key, min, max) : fallback;
    }

    // An empty text passes here; callers that need particular words check for them themselves.
    QString string(const char* key) const
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined()) refuse(QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
        if (!v.isString()) refuse(QStringLiteral("\"%1\" must be text").arg(QLatin1String(key)));
        return v.toString();
    }

    // Only true and false are accepted. The number 1 or the text "true" is refused and not
    // converted.
    bool boolean(const char* key, bool fallback) const
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined()) return fallback;
        if (!v.isBool()) refuse(QStringLiteral("\"%1\" must be true or false").arg(QLatin1String(key)));
        return v.toBool();
    }

    // Needs at least one element, and one bad element refuses the whole list: [0, 255] gives two
    // bytes, while [0, 256] and [1.5] give an error. Nothing is written to a device at this point.
    std::vector<std::uint8_t> bytes(const char* key) const
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isArray() || v.toArray().isEmpty())
            refuse(QStringLiteral("\"%1\" must be a list of byte values").arg(QLatin1String(key)));
        std::vector<std::uint8_t> out;
        for (const QJsonValue& b : v.toArray()) {
            // An element that is not a number becomes -1 here and fails the type check below.
            const double d = b.toDouble(-1);
            if (!b.isDouble() || d != std::floor(d) || d < 0 || d > 255)
                refuse(QStringLiteral("\"%1\" holds a value that is not a byte").arg(QLatin1String(key)));
            out.push_back(std::uint8_t(d));
        }
        return out;
    }

private:
    const QJsonObject& o_;
};

// Describes the faults armed on the device at this moment, so a reply built after arm() reflects
// the new state.
QJsonArray faultList(Device& d)
{
    QJsonArray a;
    for (const auto& f : d.faults().armed()) a.append(describeFault(f));
    return a;
}

// Holds one handler for each command name. A handler either returns its reply fields or throws
// Refused, so it never sets "ok" itself.
class Commands {
public:
    explicit Commands(Simulator& sim) : sim_(sim) {}

    QJsonObject run(const QJsonObject& o)
    {
        const QString name = o.value(QLatin1String("cmd")).toString();
        const auto it = table().find(name);
        // A missing or non-text "cmd" reads as an empty string and finds no entry, so the two
        // cases are told apart only after the lookup has failed.
        if (it == table().end()) {
            if (!o.value(QLatin1String("cmd")).isString()) refuse(QStringLiteral("missing \"cmd\""));
            refuse(QStringLiteral("unknown command \"%1\"").arg(name));
        }
        // Unknown fields are refused before the handler runs, so a misspelling cannot pass
        // unnoticed. For example, "credit" sent with "table" 3 and "credit" 5 is refused, because
        // the field is called "credits".
        for (auto k = o.begin(); k != o.end(); ++k)
            if (k.key() != QLatin1String("cmd") && k.key() != QLatin1String("id") && !it->second.keys.contains(k.key()))
                refuse(QStringLiteral("\"%1\" does not take \"%2\"").arg(name, k.key()));
        Args args(o);
        // Calls the handler through its member pointer. A refusal leaves by exception, so the line
        // that sets "ok" to true is reached only on success.
        QJsonObject reply = (this->*(it->second.run))(args);
        reply.insert(QStringLiteral("ok"), true);
        return reply;
    }

private:
    using Handler = QJsonObject (Commands::*)(const Args&);
    // Pairs the accepted field names with the handler. A handler that starts to read a new field
    // needs it added to its keys, or run() refuses the request first.
    struct Entry {
        QSet<QString> keys;
        Handler run;
    };
    // Built once, on the first call, and constant from then on. Being a member, it can name the
    // private handlers.
    static const std::map<QString, Entry>& table()
    {
        static const std::map<QString, Entry> t{
            {QStringLiteral("status"), {{}, &Commands::status}},
            {QStringLiteral("add"), {fields({"serial", "type"}), &Commands::add}},
            {QStringLiteral("remove"), {fields({}, true), &Commands::remove}},
            {QStringLiteral("list"), {{}, &Commands::list}},
            {QStringLiteral("show"), {fields({}, true), &Commands::show}},
            {QStringLiteral("hall"), {fields({"tables", "machines", "displays", "lights"}), &Commands::hall}},
            {QStringLiteral("get"), {fields({"reg", "count", "memory"}, true), &Commands::get}},
            {QStringLiteral("set"), {fields({"reg", "bytes", "value", "width", "memory"}, true), &Commands::set}},
            {QStringLiteral("fault"), {fields({"kind", "count", "ms", "length"}, true), &Commands::fault}},
            {QStringLiteral("clear-faults"), {fields({}, true), &Commands::clearFaults}},
            {QStringLiteral("log"), {fields({"since", "last"}), &Commands::log}},
            {QStringLiteral("clear-log"), {{}, &Commands::clearLog}},
            {QStringLiteral("rate"), {fields({"baud"}), &Commands::rate}},
            {QStringLiteral("game"), {fields({"action", "cents", "on", "at", "command", "reg"}, true), &Commands::game}},
            {QStringLiteral("credit"), {fields({"credits"}, true), &Commands::credit}},
            {QStringLiteral("clock"), {fields({"advance", "set", "freeze"}), &Commands::clock}},
            {QStringLiteral("demo"), {fields({"on", "seed"}), &Commands::demo}},
            {QStringLiteral("quit"), {{}, &Commands::quit}},
        };
        return t;
    }
    // The fields a command takes besides "cmd" and "id"; a device is named by one of
    // "device", "table" or "machine".
    static QSet<QString> fields(std::initializer_list<const char*> names, bool namesDevice = false)
    {
        // With namesDevice set, all three ways to name a device are allowed here; target() later
        // insists on exactly one of them.
        QSet<QString> out;
        for (const char* n : names) out.insert(QLatin1String(n));
        if (namesDevice) out += {QStringLiteral("device"), QStringLiteral("table"), QStringLiteral("machine")};
        return out;
    }

    // The device a request names: "device" (serial or address), "table" n (that table's
    // timer) or "machine" n.
    Device& target(const Args& a) const
    {
        // Counts the names given, so that none and more than one are both refused. "table" 3 alone
        // gives 1 and passes; "table" 3 with "device" gives 2 and does not, even if both mean the
        // same timer.
        const int named = int(a.has("device")) + int(a.has("table")) + int(a.has("machine"));
        if (named != 1) refuse(QStringLiteral("name one device: \"device\", \"table\" or \"machine\""));
        QString key;
        if (a.has("device")) key = a.string("device");
        if (a.has("table")) key = Simulator::tableTimerSerial(int(a.integer("table", 1, 999)));
        if (a.has("machine")) key = Simulator::machineSerial(int(a.integer("machine", 1, 999)));
        // Table and machine numbers are first turned into serials, so all three forms end in the
        // same lookup, and a number in range without a device is still refused here.
        Device* d = sim_.device(key);
        if (!d) refuse(QStringLiteral("no device %1").arg(key));
        return *d;
    }
    // Handlers resolve a Device first and then pass its serial to the Simulator's methods, which
    // take devices by that key.
    static QString key(const Device& d) { return QString::fromStdString(d.serial()); }

    MemorySpace space(const Args& a, Device& d) const
    {
        // Registers are the default. Message memory has to be asked for, and is refused for a
        // device whose messages() is null.
        if (!a.has("memory")) return MemorySpace::Registers;
        const QString m = a.string("memory");
        if (m == QLatin1String("registers")) return MemorySpace::Registers;
        if (m != QLatin1String("messages")) refuse(QStringLiteral("\"memory\" is \"registers\" or \"messages\""));
        if (!d.messages()) refuse(QStringLiteral("only a display has message memory"));
        return MemorySpace::Messages;
    }

    // Also serves as the reply to "rate". Its argument is unused, so that handler can pass on its
    // own request. Counters are cast to qint64 because QJsonValue has no constructor for unsigned
    // 64-bit numbers.
    QJsonObject status(const Args&)
    {
        return {
            {QStringLiteral("link"), sim_.linkPath()},
            {QStringLiteral("clientBaud"), sim_.clientBaud()},
            {QStringLiteral("rate"), sim_.lineRate() == Simulator::kFollowClient ? QJsonValue(QStringLiteral("client"))
                                                                                 : QJsonValue(sim_.lineRate())},
            {QStringLiteral("effectiveRate"), sim_.effectiveLineRate()},
            {QStringLiteral("devices"), int(sim_.devices().size())},
            {QStringLiteral("now"), sim_.now().toString(Qt::ISODateWithMs)},
            {QStringLiteral("frozen"), sim_.clockFrozen()},
            {QStringLiteral("demo"), sim_.demo()},
            {QStringLiteral("skippedBytes"), qint64(sim_.skippedBytes())},
            {QStringLiteral("lastSeq"), qint64(sim_.log().lastSeq())},
        };
    }

    // The type has to be read before the serial, because normaliseSerial() takes it as input.
    // Without "type" it gets an empty optional, and the serial's letter has to tell the kind.
    QJsonObject add(const Args& a)
    {
        std::optional<DeviceType> type;
        if (a.has("type")) {
            type = deviceTypeFromName(a.string("type"));
            if (!type) refuse(QStringLiteral("\"type\" is timer, display, light or machine"));
        }
        const auto serial = normaliseSerial(a.string("serial"), type);
        if (!serial) refuse(QStringLiteral("\"serial\" is six digits with \"type\", or a letter A, D, F or B and six digits"));
        QString error;
        // A null result means the simulator did not add the device; its own error text then
        // becomes the refusal.
        Device* d = sim_.addDevice(QString::fromStdString(*serial), &error);
        if (!d) refuse(error);
        return {{QStringLiteral("device"), sim_.describe(key(*d))}};
    }

    QJsonObject remove(const Args& a)
    {
        // key() returns its own copy of the serial, so the name stays valid while the device
        // behind it is being removed.
        sim_.removeDevice(key(target(a)));
        return {};
    }

    QJsonObject list(const Args&)
    {
        QJsonArray all;
        for (Device* d : sim_.devices()) all.append(sim_.describe(key(*d)));
        return {{QStringLiteral("devices"), all}};
    }

    QJsonObject show(const Args& a) { return {{QStringLiteral("device"), sim_.describe(key(target(a)))}}; }

    // An absent list means no tables or no machines, while displays and lights are on unless
    // switched off. All four fields are checked before loadHall() is called, so a malformed list
    // leaves the hall as it was.
    QJsonObject hall(const Args& a)
    {
        const auto parse = [&](const char* field) {
            if (!a.has(field)) return QList<int>{};
            const auto list = parseNumberList(a.string(field), 1, 999);
            if (!list) refuse(QStringLiteral("\"%1\" is a list such as \"1-6\" or \"1,3,5-7\" of numbers 1..999").arg(QLatin1String(field)));
            return *list;
        };
        const QList<int> tables = parse("tables");
        const QList<int> machines = parse("machines");
        const bool displays = a.boolean("displays", true);
        const bool lights = a.boolean("lights", true);
        QString error;
        if (!sim_.loadHall(tables, machines, displays, lights, &error)) refuse(error);
        return hallJson(sim_);
    }

    QJsonObject get(const Args& a)
    {
        Device& d = target(a);
        const MemorySpace s = space(a, d);
        const int reg = int(a.integer("reg", 0, 255));
        // The limit depends on the start, so that a read cannot run past register 255. From "reg"
        // 250, for example, "count" may be 1 to 6; without it one byte is read.
        const int count = int(a.integer("count", 1, 256 - reg, 1));
        QString error;
        const auto bytes = sim_.readMemory(key(d), s, reg, count, &error);
        if (!bytes) refuse(error);
        QJsonArray list;
        std::uint64_t value = 0;
        // The lowest address holds the least significant byte, so the bytes are folded in from the
        // end. Bytes 44 and 1 give (1 << 8) | 44 = 300.
        for (auto it = bytes->rbegin(); it != bytes->rend(); ++it) value = (value << 8) | *it;
        for (std::uint8_t b : *bytes) list.append(b);
        QJsonObject reply{{QStringLiteral("bytes"), list}};
        // Six bytes stay below 2^48, which a JSON reader that stores numbers as doubles still
        // holds exactly. Longer reads return only the byte list.
        if (count <= 6) reply.insert(QStringLiteral("value"), qint64(value));
        return reply;
    }

    QJsonObject set(const Args& a)
    {
        Device& d = target(a);
        const MemorySpace s = space(a, d);
        const int reg = int(a.integer("reg", 0, 255));
        std::vector<std::uint8_t> bytes;
        // The two tests are equal when both fields are given and when neither is, so this one
        // comparison refuses both cases.
        if (a.has("bytes") == a.has("value")) refuse(QStringLiteral("give either \"bytes\" or \"value\" with \"width\""));
        if (a.has("bytes")) {
            if (a.has("width")) refuse(QStringLiteral("\"width\" goes with \"value\""));
            bytes = a.bytes("bytes");
        } else {
            const int width = int(a.integer("width", 1, 4, 1));
            // The width sets the largest value: 255 for one byte, 4294967295 for four. The shift
            // is done in 64 bits because 1 << 32 does not fit an int.
            const qint64 value = a.integer("value", 0, (qint64(1) << (8 * width)) - 1);
            // Stores the low byte first, matching the order in which get() rebuilds a value. With
            // "width" 2, the value 300 becomes 44 and then 1.
            for (int k = 0; k < width; ++k) bytes.push_back(std::uint8_t((value >> (8 * k)) & 0xFF));
        }
        // "reg" and the data are each valid alone but can still run past the end together, so
        // their sum is checked before the write.
        if (reg + int(bytes.size()) > Memory::kSize) refuse(QStringLiteral("range outside 0..255"));
        QString error;
        if (!sim_.writeMemory(key(d), s, reg, bytes, &error)) refuse(error);
        return {};
    }

    QJsonObject fault(const Args& a)
    {
        Device& d = target(a);
        const auto kind = faultKindFromName(a.string("kind"));
        if (!kind)
            refuse(QStringLiteral("\"kind\" is silent, corrupt-checksum, wrong-echo, bad-start, short, delay or vanish"));
        // Without "count" the fault gets -1, which a request cannot send. The length starts one
        // below a full frame, so a short reply is always shorter than a whole one.
        Fault f{*kind, int(a.integer("count", 1, 1'000'000, -1)), 0, frame::kLength - 1};
        if (a.has("ms") && *kind != FaultKind::Delay) refuse(QStringLiteral("\"ms\" goes with kind delay"));
        if (a.has("length") && *kind != FaultKind::Short) refuse(QStringLiteral("\"length\" goes with kind short"));
        // A delay needs "ms", as there is no fallback, whereas a short fault may leave out
        // "length" and keep the value set above.
        if (*kind == FaultKind::Delay) f.delayMs = int(a.integer("ms", 0, 600'000));
        if (*kind == FaultKind::Short) f.length = int(a.integer("length", 0, frame::kLength - 1, f.length));
        d.faults().arm(f);
        return {{QStringLiteral("faults"), faultList(d)}};
    }

    QJsonObject clearFaults(const Args& a)
    {
        // Without a device name the faults of the whole simulator are cleared. If a name is given,
        // target() still applies its rules, so an unknown device is an error and does not fall
        // through to clearing everything.
        if (a.has("device") || a.has("table") || a.has("machine")) target(a).faults().clear();
        else sim_.clearFaults();
        return {};
    }

    QJsonObject log(const Args& a)
    {
        const auto since = quint64(a.integer("since", 0, std::numeric_limits<qint64>::max() / 2, 0));
        // An absent "last" is passed on as 0, a value that the accepted range keeps out of
        // requests.
        const int last = int(a.integer("last", 1, 1'000'000, 0));
        QJsonArray entries;
        for (const auto& e : sim_.log().entries(since, last)) entries.append(toJson(e));
        return {{QStringLiteral("entries"), entries}, {QStringLiteral("lastSeq"), qint64(sim_.log().lastSeq())}};
    }

    QJsonObject clearLog(const Args&)
    {
        sim_.clearLog();
        return {};
    }

    QJsonObject rate(const Args& a)
    {
        // "baud" is either the text "client" or a number. Other text, or no field, goes on to
        // integer(), which refuses it.
        const bool client = a.value("baud").toString() == QLatin1String("client");
        sim_.setLineRate(client ? Simulator::kFollowClient : int(a.integer("baud", 0, 4'000'000)));
        return status(a);
    }

    QJsonObject game(const Args& a)
    {
        Device& d = target(a);
        // target() can return any kind of device, for instance a display named by its serial, so
        // the type is checked before a game action is applied.
        if (!dynamic_cast<TableTimer*>(&d)) refuse(QStringLiteral("%1 is not a table timer").arg(key(d)));
        const QString action = a.string("action");
        const bool on = a.boolean("on", true);
        // Comparing the two conditions catches both mistakes at once: "amount" without "cents",
        // and "cents" with another action.
        if (a.has("cents") != (action == QLatin1String("amount")))
            refuse(QStringLiteral("\"cents\" goes with, and only with, action amount"));
        if (a.has("on") && action != QLatin1String("call") && action != QLatin1String("alarm")
            && action != QLatin1String("meter-free"))
            refuse(QStringLiteral("\"on\" goes with action call, alarm or meter-free"));
        const bool startStop = action == QLatin1String("start") || action == QLatin1String("stop");
        if ((a.has("at") || a.has("command") || a.has("reg")) && !startStop)
            refuse(QStringLiteral("\"at\", \"command\" and \"reg\" go with action start or stop"));
        if (a.has("at")) {
            // Armed: the game starts or stops around the next such frame.
            const QString at = a.string("at");
            if (at != QLatin1String("before") && at != QLatin1String("after")) refuse(QStringLiteral("\"at\" is before or after"));
            // Neither number has a fallback, so arming needs both. This branch returns before the
            // immediate actions below, so the game does not start or stop by this request itself.
            const int command = int(a.integer("command", 0, 255));
            const int reg = int(a.integer("reg", 0, 255));
            sim_.armGame(key(d), action == QLatin1String("start"), at == QLatin1String("before") ? Simulator::At::Before : Simulator::At::After,
                         command, reg);
            return {{QStringLiteral("armed"), true}, {QStringLiteral("device"), sim_.describe(key(d))}};
        }
        // Reached only without "at", where these two fields would have no effect.
        if (a.has("command") || a.has("reg")) refuse(QStringLiteral("\"command\" and \"reg\" go with \"at\""));
        if (action == QLatin1String("start")) {
            // Starting twice, or stopping an idle table below, is reported as an error, so a
            // script notices when its idea of the table is wrong.
            if (!sim_.startGame(key(d))) refuse(QStringLiteral("a game is already running"));
        } else if (action == QLatin1String("stop")) {
            if (!sim_.stopGame(key(d))) refuse(QStringLiteral("no game is running"));
        } else if (action == QLatin1String("amount")) {
            sim_.setAmount(key(d), std::uint32_t(a.integer("cents", 0, 0xFFFFFF)));
        } else if (action == QLatin1String("call")) {
            sim_.setWaiterCall(key(d), on);
        } else if (action == QLatin1String("alarm")) {
            sim_.setAlarm(key(d), on);
        } else if (action == QLatin1String("clear")) {
            sim_.acknowledge(key(d));
        } else if (action == QLatin1String("meter-free")) {
            sim_.setMetersInFreeMode(key(d), on);
        } else {
            refuse(QStringLiteral("\"action\" is start, stop, amount, call, alarm, clear or meter-free"));
        }
        return {{QStringLiteral("device"), sim_.describe(key(d))}};
    }

    QJsonObject credit(const Args& a)
    {
        Device& d = target(a);
        // Credits apply to machine interfaces only, so a table name, which leads to a timer, is
        // refused here.
        if (!dynamic_cast<MachineInterface*>(&d)) refuse(QStringLiteral("%1 is not a machine interface").arg(key(d)));
        sim_.addCredits(key(d), int(a.integer("credits", 1, 65535)));
        return {{QStringLiteral("device"), sim_.describe(key(d))}};
    }

    QJsonObject clock(const Args& a)
    {
        // One control line moves the clock at most this far, either way: every device meters
        // the whole span, so an unbounded jump would stall the simulator for minutes.
        constexpr qint64 kMaxJumpMs = qint64(10) * 366 * 24 * 3600 * 1000;
        QDateTime to;
        if (a.has("set")) {
            to = QDateTime::fromString(a.string("set"), Qt::ISODateWithMs);
            if (!to.isValid()) refuse(QStringLiteral("\"set\" is a date and time such as 2026-03-15T14:07:33"));
            if (qAbs(sim_.now().msecsTo(to)) > kMaxJumpMs)
                refuse(QStringLiteral("\"set\" must be within ten years of the simulation's time"));
        }
        // "advance" cannot be negative; going back is possible only through "set". Every field is
        // read and checked before the first change, so a refused request leaves the clock alone.
        const qint64 ms = a.integer("advance", 0, kMaxJumpMs, 0);
        const bool freeze = a.boolean("freeze", sim_.clockFrozen());
        // Freezing comes first so that the later steps act on a clock that stands still. With
        // "freeze" true, "set" 14:00:00 and "advance" 60000, the clock ends at exactly 14:01:00,
        // whereas a running clock would add the time spent here.
        sim_.freezeClock(freeze);
        if (to.isValid()) sim_.setNow(to);
        if (ms > 0) sim_.advance(ms);
        return {{QStringLiteral("now"), sim_.now().toString(Qt::ISODateWithMs)},
                {QStringLiteral("frozen"), sim_.clockFrozen()}};
    }

    QJsonObject demo(const Args& a)
    {
        const bool on = a.boolean("on", true);
        // Without "seed" the value is 1, so repeated requests pass the same seed. The upper limit
        // is the largest quint32, so the cast loses nothing.
        const auto seed = quint32(a.integer("seed", 0, 0xFFFFFFFFll, 1));
        sim_.setDemo(on, seed);
        return {{QStringLiteral("demo"), sim_.demo()}};
    }

    QJsonObject quit(const Args&)
    {
        // This only asks for the end. The handler still returns, so run() can build the usual
        // reply.
        sim_.requestQuit();
        return {};
    }

    Simulator& sim_;
};

} // namespace

// "display" and "light" are left out when the table has none, so a client should test for the
// field and not for an empty text. Both lists are present even when empty.
QJsonObject hallJson(const Simulator& sim)
{
    QJsonArray tables;
    for (const auto& t : sim.hallTables()) {
        QJsonObject o{{QStringLiteral("table"), t.number}, {QStringLiteral("timer"), t.timer}};
        if (!t.display.isEmpty()) o.insert(QStringLiteral("display"), t.display);
        if (!t.light.isEmpty()) o.insert(QStringLiteral("light"), t.light);
        tables.append(o);
    }
    QJsonArray machines;
    for (const auto& m : sim.hallMachines())
        machines.append(QJsonObject{{QStringLiteral("machine"), m.number}, {QStringLiteral("serial"), m.serial}});
    return {{QStringLiteral("tables"), tables}, {QStringLiteral("machines"), machines}};
}

QJsonObject ControlProtocol::handle(const QByteArray& line)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &err);
    // Valid JSON that is not an object, such as [1], is refused too. These replies carry no "id",
    // because there is no object to take one from.
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        return {{QStringLiteral("ok"), false},
                {QStringLiteral("error"), line.trimmed().isEmpty() ? QStringLiteral("empty line")
                                          : err.error != QJsonParseError::NoError
                                              ? QStringLiteral("not JSON: %1").arg(err.errorString())
                                              : QStringLiteral("a line must be one JSON object")}};
    }
    return handle(doc.object());
}

QJsonObject ControlProtocol::handle(const QJsonObject& request)
{
    QJsonObject reply;
    try {
        reply = Commands(sim_).run(request);
    } catch (const Refused& r) {
        reply = {{QStringLiteral("ok"), false}, {QStringLiteral("error"), r.why}};
    }
    // Added after both outcomes, so that a client can match refusals as well as results to its
    // requests. The value is returned as it came, whatever its JSON type.
    if (request.contains(QLatin1String("id"))) reply.insert(QStringLiteral("id"), request.value(QLatin1String("id")));
    return reply;
}

} // namespace zozi::sim
