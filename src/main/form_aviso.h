#pragma once
// The unpaid-game notice: a new game started while the last one was still to be paid,
// and that amount is being counted as received. One window for the whole program: a table
// counted while it is up adds its line.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace zozi {

class Form_aviso : public QWidget {
    Q_OBJECT
public:
    explicit Form_aviso(QWidget* parent = nullptr);

    QLabel* Label_aviso;
    QLabel* Label1;
    QPushButton* Command_ok;

    // The notice's text, one line a table, smaller where it would not fit.
    void setAviso(const QString& text);
    // One more table's line under the ones shown.
    void addAviso(const QString& line);
    // Unloads the window: the next notice starts again from the design text "Aviso".
    void Command_ok_Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void centra();

    QFrame* Shape1;
    QFrame* Shape2;
};

} // namespace zozi
