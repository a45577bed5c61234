#pragma once
// The operator messages the program puts up, as the tests see and close them.
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTest>

namespace zozi::testing {

// The operator message now on screen (waits for it briefly), or null.
inline QMessageBox* operatorMessage()
{
    QMessageBox* found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->objectName() == QLatin1String("operatorMessage"))
                found = b;
        return found != nullptr;
    }, 2000);
    return found;
}

// The operator messages now up, as "title | text"; closed once read.
inline QStringList takeMessages()
{
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible() && b->objectName() == QLatin1String("operatorMessage")) {
            out << b->windowTitle() + QStringLiteral(" | ") + b->text();
            b->close();
        }
    return out;
}

} // namespace zozi::testing
