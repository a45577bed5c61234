#pragma once
// The open-file dialog without a nested wait: it opens with open() and answers later.
#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

namespace zozi {

// Shows the dialog for one existing file with the given filter (title and folder the
// platform's) and returns at once. answer gets the chosen full path, or an empty text when
// the operator cancels, exactly once; never after the owner is gone. The dialog is the
// owner's child; closeFileDialogs(owner) drops an open one without an answer.
QFileDialog* chooseFile(QWidget* owner, const QString& filter, std::function<void(const QString&)> answer);
void closeFileDialogs(QWidget* owner);

} // namespace zozi
