#pragma once
// The open-file dialog a screen opened without waiting, answered as the operator would.
#include <QFileDialog>
#include <QWidget>

namespace zozi::testing {

inline QFileDialog* openFileDialog(QWidget* owner)
{
    for (QFileDialog* d : owner->findChildren<QFileDialog*>())
        if (d->isVisible()) return d;
    return nullptr;
}

// Chooses path, or cancels when it is empty; false when no dialog is open.
inline bool answerFileDialog(QWidget* owner, const QString& path)
{
    QFileDialog* d = openFileDialog(owner);
    if (!d) return false;
    if (path.isEmpty()) {
        d->reject();
    } else {
        d->selectFile(path);
        static_cast<QDialog*>(d)->accept(); // QFileDialog::accept, which checks the file
    }
    return true;
}

} // namespace zozi::testing
