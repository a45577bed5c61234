#pragma once
#include <QList>
#include <QString>
#include <optional>

namespace zozi::sim {

// "1-6", "1,3,5-7", "12": the numbers in ascending order without repeats; nullopt for
// anything else or a number outside min..max.
std::optional<QList<int>> parseNumberList(const QString& text, int min, int max);

} // namespace zozi::sim
