#pragma once
#include <QString>
#include <functional>

class QMessageBox;
class QWidget;

namespace zozi {

// A message box of the operator screens: an OK button only, no icon, and the title given.
// It never blocks the polling; `then` runs once the operator has acknowledged it.
QMessageBox* tellOperator(QWidget* parent, const QString& title, const QString& text, std::function<void()> then = {});

} // namespace zozi
