#pragma once
// The cash-up confirmation: the question with "Sim" and "Não"; after "Sim" a sweeping row of ten
// dots and a please-wait text while the polling tick runs the cash-up, which closes this screen.
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace zozi {

struct MainContext;

class Form_fecho : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_fecho";
    explicit Form_fecho(MainContext& ctx, QWidget* parent = nullptr);

    void Command2_Click();   // "Sim"
    void Command3_Click();   // "Não"
    void Timer1_Timer();     // one sweep step
    void Timer2_Timer();     // the clock

    bool waiting() const { return waiting_; }
    int led_actual = 10;
    QString estado_leds = QStringLiteral("apagado");

    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label_horas = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    std::array<QLabel*, 10> Shape7{};
    QTimer Timer1;
    QTimer Timer2;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setCaptions();
    MainContext& ctx_;
    bool waiting_ = false;
    bool closing_ = false;
};

} // namespace zozi
