#pragma once
// The happy-hour screen, Portuguese only: the weekly happy hours of one game machine (a start
// hour, an end hour and an active mark for each day, Sunday first), read from the machine
// with "Ler" and programmed into it, or into every active machine ("Todas"), with
// "Programar". The polling is held while the screen is open; the buttons only queue their
// run, which waits for the line to be free and then talks to the machines one at a time.
#include "common/screenframe.h"

#include <QPointer>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zozi {

struct MainContext;
class Poller;

namespace happyhour {

// Registers of the machine interface: day d (0 Sunday .. 6 Saturday) at 29 + 3d (start
// hour), 30 + 3d (end hour), 31 + 3d (active); 190 the programming mode.
constexpr std::uint8_t reg_happy_hour = 29;
constexpr std::uint8_t reg_modo_programacao = 190;
constexpr std::uint8_t startRegister(int d) { return std::uint8_t(reg_happy_hour + 3 * d); }
constexpr std::uint8_t endRegister(int d) { return std::uint8_t(reg_happy_hour + 3 * d + 1); }
constexpr std::uint8_t activeRegister(int d) { return std::uint8_t(reg_happy_hour + 3 * d + 2); }

struct Day {
    int start = 0;
    int end = 0;
    bool active = false;
};
using Week = std::array<Day, 7>;

// The day labels, " Dom " .. " Sab ".
QString dayName(int d);
// An hour as the programming takes it: a whole number 0 to 24, nothing else.
std::optional<int> hourOf(const QString& text);
// The 23 writes of one machine's programming, in order: register and value.
std::vector<std::pair<std::uint8_t, std::uint8_t>> programmingWrites(const Week& week);

} // namespace happyhour

class Form_prog_maquinas : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_prog_maquinas";
    // Tries of one exchange: a read or a register write, and the programming-mode write.
    static constexpr int kTentativas = 3;
    static constexpr int kTentativasModo = 5;

    explicit Form_prog_maquinas(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_prog_maquinas() override;

    void Combo_maquinas_Change();
    void Check_todos_Click();
    void Command_ler_Click();
    void Command_programar_Click();
    void Command2_Click();

    bool running() const { return running_ != Run::None; }

    // The machine item of a machine number: "Máquina 7".
    static QString machineItem(const QString& numero);

    QGroupBox* Frame_hh;
    std::array<QLineEdit*, 7> Text_ini{};   // Text_dom_ini .. Text_sab_ini
    std::array<QLineEdit*, 7> Text_fim{};   // Text_dom_fim .. Text_sab_fim
    std::array<QCheckBox*, 7> Check_dia{};  // Check_dom .. Check_sab
    QComboBox* Combo_maquinas;
    QCheckBox* Check_todos;
    QPushButton* Command_ler;
    QPushButton* Command_programar;
    QPushButton* Command2;
    QLabel* Label_horas;
    QLabel* Label1;
    screenframe::MainFrameCopy frame;

signals:
    // A read or programming has ended, however it ended.
    void runEnded();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    enum class Run { None, Read, Program };
    struct Target {
        int record = 0;
        QString numero;
        QString endereco;
    };
    void Form_Load();
    void begin(Run run);
    QCoro::Task<> runMachines();
    void finish();
    QCoro::Task<> readMachine(Target t);
    // false when the machine did not take the programming; what failed goes to failed_.
    QCoro::Task<bool> programMachine(Target t, happyhour::Week week);
    QCoro::Task<bool> exchange(Target t, std::uint8_t command, std::uint8_t reg, std::string payload, int tries);
    std::optional<happyhour::Week> weekFromScreen(QString* badDay) const;
    QString machineText(const Target& t) const;
    void tell(const QString& title, const QString& text);
    void releasePolling();

    MainContext& ctx_;
    QPointer<Poller> poller_;
    bool held_ = false;
    Run running_ = Run::None;
    std::vector<Target> targets_;
    happyhour::Week week_{};
    QStringList done_;
    QStringList failed_;
    bool closing_ = false;
};

} // namespace zozi
