#pragma once
// The serial settings: port (with the device path each port number stands for), the rate
// kept as stored, the receive speed, and the diagnostics switches behind the picture.
#include "screenparts.h"

#include <QMap>
#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace zozi {

struct MainContext;

class Form_comunicacao : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_comunicacao";
    explicit Form_comunicacao(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_comunicacao() override;

    void Form_Load();
    void Image1_Click();
    void Check_est_Click();
    void Check_led_Click();
    // Waits for the line to be idle as the end does (no tick, no run on the line, no bracket
    // left open between tries), then applies.
    void Command_ok_Click();
    void Command_cancelar_Click();
    bool okPending() const;

    QComboBox* Combo_porta;
    QLabel* Label_porta;
    QLineEdit* Text_caminho;   // device path of the chosen port number
    QComboBox* Combo_baudrate;
    QLabel* Label_baudrate;
    QSlider* Slider_vel_comm;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Command_ok;
    QPushButton* Command_cancelar;
    QLabel* Image1;
    QCheckBox* Check_est;
    QCheckBox* Check_led;
    std::unique_ptr<install::ConfigFrame> frame;
    install::Notices notices;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void applySettings();
    void showPaths();
    void Form_Unload();
    QList<QWidget*> mainStatusBar() const;
    QWidget* mainLed() const;

    MainContext& ctx_;
    install::PollingHold hold_;
    QMap<int, QString> paths_;   // port number -> device path, as edited here
    QTimer waitLine_;
    bool unloaded_ = false;
};

} // namespace zozi
