/*
 * Keeps at most one open file dialog per owner and turns its outcome, a chosen path or a cancel,
 * into one call of the answer. Both functions rely on the dialog's object name to find it again.
 */
#include "filechoice.h"

#include <QFileDialog>

namespace zozi {

QFileDialog* chooseFile(QWidget* owner, const QString& filter, std::function<void(const QString&)> answer)
{
    closeFileDialogs(owner);
    auto* d = new QFileDialog(owner, QString(), QString(), filter);
    d->setObjectName(QStringLiteral("CommonDialog1"));
    d->setFileMode(QFileDialog::ExistingFile);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto shared = std::make_shared<std::function<void(const QString&)>>(std::move(answer));
    // The owner is the receiver: a screen that is gone gets no answer.
    QObject::connect(d, &QFileDialog::fileSelected, owner, [shared](const QString& path) {
        // Emptied before the call, so the shared answer cannot run twice, even if it opens another
        // dialog.
        if (auto a = std::exchange(*shared, {})) a(path);
    });
    QObject::connect(d, &QDialog::rejected, owner, [shared] {
        if (auto a = std::exchange(*shared, {})) a(QString());
    });
    d->open();
    return d;
}

void closeFileDialogs(QWidget* owner)
{
    for (QFileDialog* d : owner->findChildren<QFileDialog*>(QStringLiteral("CommonDialog1"), Qt::FindDirectChildrenOnly)) {
        // Disconnected first, so closing cannot reach the answer.
        d->disconnect(owner);
        d->hide();
        // Deletion waits for the event loop, since an answer calling chooseFile gets here while
        // this dialog is still emitting.
        d->deleteLater();
    }
}

} // namespace zozi
