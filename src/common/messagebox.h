#pragma once
// The program's message boxes stay where the operator looks: above the window in front, whichever
// window was shown or raised after them, with or without a window manager.
#include <QMessageBox>

namespace zozi::messagebox {

// The window the operator is looking at: of the program's windows still up, the one last shown or
// raised (the players' window and the message boxes aside); asker's window when none is known.
QWidget* frontWindow(QWidget* asker);

enum class Parent {
    // A message: over the window in front, and moved to the next one when that window goes or
    // another one comes in front of it.
    Front,
    // A question or a modal notice: its answer belongs to the asker's window, and goes with it.
    Asker
};

// A box deleted on close; the caller shows or opens it. Every box stays above the windows shown
// or raised after it.
QMessageBox* make(QWidget* asker, QMessageBox::Icon icon, const QString& title, const QString& text,
                  QMessageBox::StandardButtons buttons, Parent parent = Parent::Front);

// A window of its own that stays above the window in front as a message does (a notice that is
// not a message box): it should be created over frontWindow(); it is never the window in front.
void follow(QWidget* window);

// A notice to be read before the questions around it (a box from make()): it stays above every
// other box, those opened after it included.
void keepAbove(QMessageBox* box);

// A notice that must be readable while other boxes come and go (the amounts counted as
// received): it is raised above every box, and a box that would lie under it, opened before or
// after it, is moved beside it on its screen, where there is room. Before it is shown.
void keepClear(QWidget* window);

// A window that is never the operator's (the players' screen): no message goes over it.
void notOperatorWindow(QWidget* window);

// Starts following which window is in front; make() starts it too, but windows shown before are
// then known only in no order.
void track();

} // namespace zozi::messagebox
