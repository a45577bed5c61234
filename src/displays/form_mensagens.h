#pragma once
// The display-messages screen, Portuguese only: the texts of the table displays (three stored
// messages, the welcome message, the personal message or the advertising text) and the flag
// that keeps the tariff on the display. Its buttons only leave a request; the polling tick
// runs the send or the read-back through DisplayMessageRuns and waits for it. Every exchange
// is tried a bounded number of times; a display that keeps failing is given up and named in
// one message at the end, and the job goes on with the next display.
#include "link/requests.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zozi {

struct MainContext;
class Screens;

// The 7-character serial behind a frame address ("D100041" -> "D200001").
QString serialOfAddress(const QString& address);

class Form_mensagens : public QWidget, public DisplayMessageRuns {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_mensagens";
    // Tries of one exchange before the display is given up.
    static constexpr int kTentativas = 3;
    // The pause after a display opened for a read, before the first read.
    static constexpr int kEsperaLeituraMs = 2000;

    explicit Form_mensagens(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_mensagens() override;

    // DisplayMessageRuns
    void startSend(WorkDone done) override;
    void startRead(WorkDone done) override;
    int runBoundMs() const override;
    void stopRun() override;

    void Command_programar_Click();
    void Command_ler_Click();
    void Check_todos_Click();
    void Combo_displays_Click();
    void Timer_enviar_Timer();
    void Timer_ler_Timer();

    bool running() const { return running_ != Run::None; }

    QComboBox* Combo_displays;
    QCheckBox* Check_todos;
    // Items 1..4: messages 1 to 3 and the welcome message.
    std::array<QLineEdit*, 4> Text_msg{};
    std::array<QCheckBox*, 4> Check_msg{};
    std::array<QCheckBox*, 4> Check_editar{};
    QLineEdit* Text_publicidade;
    QCheckBox* Check_activa_pub;
    QCheckBox* Check_editar_pub;
    QLineEdit* Text_personalizada;
    QCheckBox* Check_activa_per;
    QCheckBox* Check_editar_per;
    QCheckBox* Check_tarifario;
    QCheckBox* Check_env_tarifario;
    QPushButton* Command_programar;
    QPushButton* Command_ler;
    QPushButton* Command_voltar;
    QTimer Timer_enviar;
    QTimer Timer_ler;

signals:
    void runEnded();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    enum class Run { None, Send, Read };
    struct Item {
        QLineEdit* text;
        QCheckBox* send;
        QCheckBox* active;
        std::uint8_t command;
        std::uint8_t first;
    };
    std::array<Item, 6> items() const;
    std::vector<int> rowsNamed(const QString& entry) const;
    std::vector<int> targetRows(bool all) const;
    void Form_Load();
    void begin(Run run, WorkDone done, bool all);
    // The job: one display after another with the line taken; it ends by itself, at its bound
    // (stopRun), or with the screen.
    QCoro::Task<> runRows();
    // Points the link at the row's display and opens its programming; false, the display
    // given up, when it has none or it does not open.
    QCoro::Task<bool> openDisplay(int row);
    QCoro::Task<bool> closeDisplay(int row);
    // Closes after a failed step and gives the display up; always false.
    QCoro::Task<bool> abandon(int row, QString what);
    QCoro::Task<bool> sendTo(int row);
    QCoro::Task<bool> readFrom(int row);
    QCoro::Task<bool> exchange(std::uint8_t command, std::uint8_t p2, std::uint8_t p3, std::string payload, int pauseMs);
    void giveUp(int row, const QString& what);
    void finishSend();
    void finishRead();
    void end();

    MainContext& ctx_;
    Run running_ = Run::None;
    WorkDone done_;
    std::vector<int> rows_;
    bool stopping_ = false;
    bool all_ = false;
    QString address_;
    QStringList notDone_;
    bool closing_ = false;
};

void registerDisplaysScreens(MainContext& ctx, Screens& screens);

} // namespace zozi
