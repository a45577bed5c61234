#pragma once
// The report screens' message boxes: an OK button, no icon, never blocking the polling.
// Offscreen nothing is shown; every message is recorded for the tests.
#include <QList>
#include <QString>

class QWidget;

namespace zozi::cashup {

struct ShownMessage {
    QString title;
    QString text;
};

class ScreenMessages {
public:
    QList<ShownMessage> shown;
    void tell(QWidget* parent, const QString& title, const QString& text);
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

} // namespace zozi::cashup
