#pragma once
// The second menu, Portuguese only. Loaded hidden the first time anything touches it and
// kept for the whole run; its check mark mnu_luzes shows the lighting switch (MainContext::luzes).
#include <QWidget>

class QAction;
class QCloseEvent;
class QGroupBox;
class QPushButton;

namespace zozi {

struct MainContext;

class Form_menu : public QWidget {
    Q_OBJECT
public:
    explicit Form_menu(MainContext& ctx, QWidget* parent = nullptr);

    // Command6's caption and colour (BGR); the check mark follows the switch.
    void showLighting(const QString& caption, quint32 bgr);

    void Command13_Click();
    void Command14_Click();
    void Command10_Click();
    void Command7_Click();
    void Command11_Click();
    void Command12_Click();
    void Command9_Click();
    void Command8_Click();
    void Command6_Click();
    void Command5_Click();
    void Command3_Click();
    void Command2_Click();
    void Command1_Click();
    void mnu_luzes_Click();

    QPushButton *Command1, *Command2, *Command3, *Command4, *Command5, *Command6, *Command7, *Command8, *Command9,
        *Command10, *Command11, *Command12, *Command13, *Command14;
    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4;
    QAction* mnu_luzes;

protected:
    // The window's close button does what Voltar does.
    void closeEvent(QCloseEvent* e) override;

private:
    void openLogin(bool MainContext::*destino, const QString& caption);
    void openConfigScreen(const QString& name, qint16 code);

    MainContext& ctx_;
};

// For the main screen's start-up and lights button: the second menu's Command6 takes the
// main screen's caption, light green while the lighting is on, red while off.
void showLightingOnSecondMenu(MainContext& ctx, const QString& caption);

} // namespace zozi
