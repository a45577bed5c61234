#pragma once
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <deque>
#include <vector>

namespace zozi::sim {

struct LogEntry {
    quint64 seq = 0;     // 1, 2, 3 ... never reused, also across clear()
    QDateTime time;      // wall-clock time the frame crossed the line
    bool out = false;    // false: request in, true: reply out
    QString address;     // characters 1..7 as they came
    QString frame;       // the characters as they crossed (a short reply is shorter)
    QString fault;       // faults applied, comma-separated
    QString note;        // why a request got no reply
};

QJsonObject toJson(const LogEntry& e);

// Every frame in and out. Keeps the newest kCapacity entries so that a long demo stays small.
class FrameLog {
public:
    static constexpr std::size_t kCapacity = 20000;

    void append(LogEntry e);
    // Entries with seq above since, oldest first; at most the last `last` of them when last > 0.
    std::vector<LogEntry> entries(quint64 since = 0, int last = 0) const;
    void clear() { entries_.clear(); }
    quint64 lastSeq() const { return seq_; }

private:
    std::deque<LogEntry> entries_;
    quint64 seq_ = 0;
};

} // namespace zozi::sim
