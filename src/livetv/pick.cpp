#include "pick.h"

namespace zozi::livetv {

int RandomPick::sorteia_indice(int count, int& current, int& last, bool mustDiffer)
{
    if (count <= 0) {
        current = kNoEntry;
        return -1;
    }
    int r;
    if (count == 1) {
        r = 0;
    } else if (mustDiffer && last >= 0 && last < count) {
        // One draw over the other count - 1 entries: no retry loop, no bias.
        r = int(gen_.bounded(quint32(count - 1)));
        if (r >= last) ++r;
    } else {
        r = int(gen_.bounded(quint32(count)));
    }
    current = r;
    last = r;
    return r;
}

int RandomPick::among(const QList<int>& candidates)
{
    if (candidates.isEmpty()) return -1;
    return candidates.at(int(gen_.bounded(quint32(candidates.size()))));
}

} // namespace zozi::livetv
