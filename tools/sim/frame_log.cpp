/*
 * Keeps the latest frames in memory and turns entries into JSON. append() numbers each entry and
 * drops the oldest beyond kCapacity; with entries() a reader passes the last seq it saw and gets
 * only what is newer.
 */
#include "frame_log.h"

namespace zozi::sim {

QJsonObject toJson(const LogEntry& e)
{
    QJsonObject o{
        {QStringLiteral("seq"), qint64(e.seq)},
        {QStringLiteral("time"), e.time.toString(Qt::ISODateWithMs)},
        {QStringLiteral("dir"), e.out ? QStringLiteral("out") : QStringLiteral("in")},
        {QStringLiteral("address"), e.address},
        {QStringLiteral("frame"), e.frame},
    };
    if (!e.fault.isEmpty()) o.insert(QStringLiteral("fault"), e.fault);
    if (!e.note.isEmpty()) o.insert(QStringLiteral("note"), e.note);
    return o;
}

void FrameLog::append(LogEntry e)
{
    e.seq = ++seq_;
    if (!e.time.isValid()) e.time = QDateTime::currentDateTime();
    entries_.push_back(std::move(e));
    while (entries_.size() > kCapacity) entries_.pop_front();
}

std::vector<LogEntry> FrameLog::entries(quint64 since, int last) const
{
    std::vector<LogEntry> out;
    for (const auto& e : entries_)
        if (e.seq > since) out.push_back(e);
    // With since 10, last 2 and entries up to 15, this leaves 14 and 15.
    if (last > 0 && out.size() > std::size_t(last)) out.erase(out.begin(), out.end() - last);
    return out;
}

} // namespace zozi::sim
