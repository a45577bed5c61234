#pragma once
// The operator login: the password gate in front of the queries, the configuration menu and
// the other protected screens. The opener sets the destination flags of MainContext, the
// window title (setWindowTitle) and shows it through Screens ("form_login"); every opening
// is a fresh one. On a fresh installation it first asks the owner to choose the password.
#include <QDialog>
#include <QTimer>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zozi {

struct MainContext;

class form_login : public QDialog {
    Q_OBJECT
public:
    explicit form_login(MainContext& ctx, QWidget* parent = nullptr);

    void cmdOK_Click();
    void cmdCancel_Click();
    void Timer1_Timer();

    // True while the login asks for the first password (typed twice).
    bool choosing() const { return choosing_; }

    QLabel* lblLabels0;
    QLabel* lblLabels1;
    QLabel* lblLabels2 = nullptr; // the repeated new password, only while choosing
    QLineEdit* txtUserName;
    QLineEdit* txtPassword;
    QLineEdit* txtPassword2 = nullptr;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QLabel* Label_horas;
    QTimer Timer1;

public slots:
    void reject() override; // Esc and the window's close: Cancel

private:
    void dispatch();
    void refuse(const QString& title, const QString& text);
    void choosePassword();
    void leave(bool enableHeader);
    QWidget* messageParent() const;

    MainContext& ctx_;
    bool choosing_ = false;
    bool done_ = false;
};

} // namespace zozi
