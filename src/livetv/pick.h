#pragma once
// sorteia_indice: the random pick of the next playlist entry.
#include <QList>
#include <QRandomGenerator>

namespace zozi::livetv {

// "No entry yet": the current index before the first pick.
inline constexpr int kNoEntry = 9999;

class RandomPick {
public:
    // Seeded once; a fixed seed makes the order repeatable for tests.
    RandomPick() : gen_(QRandomGenerator::securelySeeded()) {}
    explicit RandomPick(quint32 seed) : gen_(seed) {}

    // Draws an entry of a list of `count` entries, uniform over all of them (over all but
    // `last` when mustDiffer). current and last become the pick, which is returned.
    // An empty list picks nothing: -1, current kNoEntry, last unchanged. A single entry is
    // picked even when it must differ, since there is no other.
    int sorteia_indice(int count, int& current, int& last, bool mustDiffer);
    // One of the given entries, uniform; -1 when there is none.
    int among(const QList<int>& candidates);

private:
    QRandomGenerator gen_;
};

} // namespace zozi::livetv
