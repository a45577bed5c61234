#pragma once
// The configuration menu, opened by the login for the Menu button. It stays open under the
// screens it opens until its Voltar closes it; the main screen's header buttons stay
// disabled meanwhile.
#include <QTimer>
#include <QWidget>

class QCloseEvent;
class QGroupBox;
class QLabel;
class QPushButton;

namespace zozi {

struct MainContext;

class Form_menu1 : public QWidget {
    Q_OBJECT
public:
    explicit Form_menu1(MainContext& ctx, QWidget* parent = nullptr);

    void Command17_Click();
    void Command15_Click();
    void Command8_Click();
    void Command7_Click();
    void Command2_Click();
    void Command6_Click();
    void Command14_Click();
    void Command13_Click();
    void Command_menu2_Click();
    void Timer2_Timer();

    QGroupBox *Frame1, *Frame2, *Frame3;
    QPushButton *Command17, *Command15, *Command6, *Command7, *Command14, *Command2, *Command8, *Command13;
    // The way to the second menu, whose entries open the machines, happy-hour and display-message screens.
    QPushButton* Command_menu2;
    QLabel* Label_horas_menu = nullptr;
    QLabel* Label1 = nullptr;
    QTimer Timer2;

protected:
    // The window's close button does what Voltar does.
    void closeEvent(QCloseEvent* e) override;

private:
    void setCaptions();
    void openTarget(const QString& name, qint16 code);
    QPushButton* mainButton(const char* name) const;

    MainContext& ctx_;
};

} // namespace zozi
