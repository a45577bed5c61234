/*
 * Reads a number list by expanding each range, then sorting and dropping repeats; one bad part
 * refuses the whole list.
 */
#include "hall.h"

#include <QStringList>
#include <algorithm>

namespace zozi::sim {

namespace {
std::optional<int> number(const QString& s, int min, int max)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    if (!ok || n < min || n > max) return std::nullopt;
    return n;
}
} // namespace

std::optional<QList<int>> parseNumberList(const QString& text, int min, int max)
{
    if (text.trimmed().isEmpty()) return std::nullopt;
    QList<int> out;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        // A single "3" splits into one piece, so front() and back() are the same and it becomes
        // the range 3 to 3; "1-3-5" gives three pieces and is refused.
        if (ends.size() > 2) return std::nullopt;
        const auto from = number(ends.front(), min, max);
        const auto to = number(ends.back(), min, max);
        if (!from || !to || *to < *from) return std::nullopt;
        for (int n = *from; n <= *to; ++n) out.append(n);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace zozi::sim
