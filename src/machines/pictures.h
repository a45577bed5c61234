#pragma once
// Pictures of the machines screens, drawn here rather than shipped as files.
#include <QPixmap>
#include <QSize>

namespace zozi::machines {

// A pale spread of billiard balls behind the machine tiles.
QPixmap paleBalls(QSize size);

} // namespace zozi::machines
