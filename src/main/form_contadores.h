#pragma once
// The main screen: 48 table tiles in pages of ten, their light buttons, the header buttons,
// the status bar and link lamp. It owns the polling and serves it as its host.
#include "app/context.h"
#include "app/services.h"
#include "cashup/cashup.h"
#include "cashup/workbook.h"
#include "link/exchange.h"
#include "link/handover.h"
#include "link/installation.h"
#include "link/polling.h"
#include "tileservices.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>

#include "letreiro.h"

class QLineEdit;

namespace zozi {

class UserControl1;
class Form_maquinas;
class Form_aviso;

class Form_contadores : public QWidget, public PollingHost, public MainServices, public TileServices {
    Q_OBJECT
public:
    Form_contadores(MainContext& ctx, Link& link, QWidget* parent = nullptr);
    ~Form_contadores() override;

    // What the start-up's load did; each failing step says so in its own words.
    struct LoadReport {
        QStringList problems;      // shown to the operator
        QStringList titles;        // the title each problem is shown under
        bool portOpen = false;
        bool databasesOk = true;
    };
    // Form_Load: captions, scaling, installation, settings, port. Returns what went wrong.
    LoadReport Form_Load();

    // Command_ler_Click: (re)loads the installation into the records and the tiles.
    void Command_ler_Click();

    UserControl1* Mesa(int i) { return tiles_[std::size_t(std::clamp(i, 0, kMaxTables - 1))]; }
    QPushButton* Command_mesa(int i) { return lightButtons_[std::size_t(std::clamp(i, 0, kMaxTables - 1))]; }
    Form_maquinas* machinesScreen();
    Poller& poller() { return *poller_; }
    MainContext& context() { return ctx_; }

    void showTablePage(int page);
    void Command_seguinte_Click();
    void Command_anterior_Click();
    void setHeaderButtonsEnabled(bool on) override;
    void setQueriesButtonEnabled(bool on) override { Command_consulta->setEnabled(on); }
    void setLightingCaptions();

    // Controls by their names.
    QPushButton* command_leiturax;
    QPushButton* Command1;
    QPushButton* Command_consulta;
    QPushButton* Command_menu;
    QPushButton* Command_sair;
    QPushButton* Command2;
    QPushButton* Command_anterior;
    QPushButton* Command_seguinte;
    QLabel* Label_horas;
    QLabel* Label6;
    QLabel* Shape1;
    QLabel* Shape_led;
    QLabel* Image3;
    QLabel* Image4;
    QLabel* Label4;
    QLabel* Label5;
    QLineEdit* Text1;
    QString Text_logo;
    std::array<QLabel*, 4> StatusBar1{};

    // PollingHost
    void tileModoDeJogo(int k, std::uint8_t mode) override;
    void tileActualizar(int k, qint32 cents) override;
    void tileCor(int k, const QString& cor) override;
    void lightButtonEnabled(int i, bool enabled) override;
    void lightButtonLamp(int i, bool on) override;
    void showSubtotals(const std::array<qint64, 49>& cents, const std::array<bool, 49>& failed, int last) override;
    void machineActualizar(int position, qint32 cents) override;
    QCoro::Task<> runCashUp() override;
    QCoro::Task<> runMessageSend() override;
    QCoro::Task<> runMessageRead() override;
    void closeAguarde() override;
    void openConfigScreen(int code) override;
    void reloadInstallation() override;
    void resumed() override;
    void databaseProblem(const QString& message) override;
    void clearLandedInPlay(int k, qint32 cents) override;
    void receiptsStored() override;

    // TileServices (form_contadores_tiles.cpp)
    QPushButton* lightButton(int index) override;
    void showAviso(const QString& text) override;
    void openProgramaTarifas() override;
    void tellOperator(const QString& title, const QString& text) override;
    ReceiptPrinter& receiptPrinter() override;
    void offerReceipts(const std::vector<NumberedReceipt>& receipts) override;

    // MainServices
    QWidget* mainWindow() override { return this; }
    Poller& polling() override { return *poller_; }
    Link& serial() override { return link_; }
    void retomaLeitura() override { poller_->retoma_leitura(); }
    void restartTicker() override { letreiro_.restart(); }
    void rereadSpecialPrices() override { Timer_actualiza_tarifas.start(); }
    bool lightingEnabled() const override { return ctx_.luzes; }
    void applyLighting(bool on) override;
    QString textLogo() const override { return Text_logo; }
    void setTextLogo(const QString& path) override;
    void applyLanguage() override;
    QWidget* machinesWindow() override;

    // The cash-up: its pauses and bounds, its clock, how the last one ended; recoverCashUp settles
    // a cash-up cut off by a crash, before the polling's first tick.
    cashup::CashUpTiming cashUpTiming;
    std::function<QDateTime()> cashUpClock;
    cashup::Ending lastCashUpEnding = cashup::Ending::Refused;
    QCoro::Task<> recoverCashUp();
    // The day-value workbook, written behind the cash-up; its failure is told to the operator.
    cashup::WorkbookWriter& workbook() { return workbook_; }

    // Hooks the later screens fill in; each does the least until then.
    std::function<QCoro::Task<>()> onCashUp;
    std::function<QCoro::Task<>()> onMessageSend;
    std::function<QCoro::Task<>()> onMessageRead;
    std::function<void(int)> onConfigScreen;
    std::function<void()> onCloseAguarde;

    // Header and command buttons.
    void Command_consulta_Click();
    void Command_menu_Click();
    void Command1_Click();
    void Command2_Click();
    void Command_sair_Click();
    void Label4_Click() { requestEnd(); }
    void Label5_Click() { showMinimized(); }
    void Image3_Click();
    void Timer3_Timer();
    // Ends the program once no tick, run or cash-up is half done; a run stops at the end of the
    // device it is at. Refused while a cash-up runs.
    void requestEnd();
    // After "Sim": no new tick, then off once the work in progress has ended.
    void powerOffConfirmed();
    bool endRequested() const { return endRequested_; }

    // The turn-off question and the power-off command; tests replace both.
    std::function<bool(const QString&)> askYesNo;
    QString powerOffProgram = QStringLiteral("systemctl");
    QStringList powerOffArguments{QStringLiteral("poweroff")};
    // When set, run instead of the power-off command (the demo ends the program with it).
    std::function<void()> powerOff;
    // Keyboard modifiers at the click (Shift ends the program without turning off).
    std::function<Qt::KeyboardModifiers()> modifiers;

    Letreiro& letreiro() { return letreiro_; }
    void Timer_aux_Timer();
    void Timer_mensagem_Timer();

    // Receipts numbered but never printed, found at start-up; printWaitingReceipts prints them.
    std::vector<NumberedReceipt> waitingReceipts;
    void offerWaitingReceipts();
    void printWaitingReceipts();
    void printReceipts(const std::vector<NumberedReceipt>& receipts);
    // One message for the receipts a print of the waiting ones could not print: the reason, the receipts.
    void tellReceiptsNotPrinted(const QList<std::pair<QString, QStringList>>& failed);

    // Messages are shown without blocking the polling; tests read them here. Offscreen they are
    // only recorded, unless a test that looks at the windows asks for the boxes too.
    QStringList shownMessages;
    QStringList shownTitles;
    bool boxesOffscreen = false;
    void showMessage(const QString& title, const QString& text) override;
    // A notice that is no fault, to be read first: it stays above the other messages and questions.
    void showNotice(const QString& title, const QString& text);

signals:
    // The counter's window has closed at the program's end: the rest of the program goes now.
    void programEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPointer<QMessageBox> receiptsQuestion_;
    QPointer<Form_aviso> aviso_;
    // The installation's problems as last told: a re-read tells only those that are new.
    QStringList installationProblems_;
    void buildControls();
    void finishEnd();
    QCoro::Task<> cashUpRequested();
    QCoro::Task<QString> printCashUpTicket(QList<cashup::TicketLine> lines, QString job,
                                           std::function<QCoro::Task<>()> beforeEnd);
    cashup::CashUpHost cashUpHost();
    bool cashUpRunning_ = false;
    cashup::WorkbookWriter workbook_;
    // Set while a message answers what the operator asked for: told even when said before.
    bool tellAgain_ = false;
    bool putsUpBoxes() const;
    bool busyForEnd() const;
    void beginEndWait();
    bool endMustWait() const;
    void endWhenIdle();
    void refuseEndDuringCashUp();
    void powerOffWhenIdle();
    void setCaptions();
    void setLamp(quint32 bgr); // the link lamp's colour
    void Timer_estatistica_Timer();
    void showLineState();
    void Timer_actualiza_tarifas_Timer();
    void Timer2_Timer();
    void Command_mesa_Click(int index);
    void command_leiturax_Click();

    MainContext& ctx_;
    Link& link_;
    Poller* poller_ = nullptr;
    std::array<UserControl1*, kMaxTables> tiles_{};
    std::array<QPushButton*, kMaxTables> lightButtons_{};
    QTimer Timer_estatistica;
    QTimer Timer_actualiza_tarifas;
    QTimer Timer2;
    QTimer Timer3;
    QTimer Timer_aux;
    QTimer Timer_mensagem;
    Letreiro letreiro_;
    bool endRequested_ = false;
    bool powerOffPending_ = false;
    bool endWaiting_ = false;
    QElapsedTimer endClock_;
    bool ending_ = false;
    std::array<QString, 100> legendas_guardadas;
    std::array<quint32, 100> cores_guardadas{};
    QString legenda_iluminacao;
    int ultima_mesa_subtotal = 0;
    qint64 clockSecond_ = -1; // the second the clocks show
    int lampGreen_ = -1;      // the link lamp as the line last set it
};

} // namespace zozi
