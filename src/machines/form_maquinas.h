#pragma once
// The machines screen, Portuguese only: 102 machine tiles, two rows of seven to a page, the
// page buttons, Queries (the login for the day report), Billiards (back to the main screen)
// and the status bar. What the tiles show lives in the shared state (tiles_maquinas), so a
// screen loaded afresh shows what the installation, the polling and the switch-offs set.
#include "usercontrol2.h"

#include <QPoint>
#include <QSize>
#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace zozi {

struct MainContext;
struct InstallationLoad;
class Screens;

class Form_maquinas : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_maquinas";

    explicit Form_maquinas(MainContext& ctx, QWidget* parent = nullptr);

    UserControl2* Maq(int i) { return tiles_[std::size_t(std::clamp(i, 0, 101))]; }

    // Where tile i stands, in pixels, on a screen of the given size: the design place scaled,
    // then moved 250 and 300 twips when the screen is not 1024 wide; tiles keep their size.
    static QPoint tilePlace(int i, QSize screenPx);

    // Tile p (0..101) or all of them from the shared state; the total below follows.
    void syncTile(int p);
    void syncAll();
    // After a load of the installation: tiles, page buttons and page 0.
    void afterInstallationLoad();

    void showPage(int page);
    void Command_seguinte_Click();
    void Command_anterior_Click();
    void Command_consulta_Click();
    void Command2_Click();

    // StatusBar1 panels 1..4.
    void setPanel(int panel, const QString& text);
    QString panel(int panel) const;

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label_total_facturado;
    QPushButton* Command_consulta;
    QPushButton* Command2;
    QPushButton* Command_anterior;
    QPushButton* Command_seguinte;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void back();

    MainContext& ctx_;
    std::array<UserControl2*, 102> tiles_{};
    std::array<QLabel*, 4> panels_{};
    bool leaving_ = false;
    int totalRoom_ = -1; // the width Label_total_facturado's font was fitted to
};

// The machines screen, loaded (hidden) when it is not: the polling and the statistics timer
// write into it whether it is shown or not. Null without the screens registry.
Form_maquinas* machinesScreen(MainContext& ctx);

// The installation loader's part: every tile to "Inactiva" on grey by language, then each
// machine row's label, tooltip, description and colour; page 0 and the page buttons.
void loadMachineTiles(MainContext& ctx, const InstallationLoad& load);
// The polling's credits (cents) for tile position (machine number - 1).
void showMachineCredits(MainContext& ctx, int position, qint32 cents);
// A machine switched off after its silent cycles: its tile grey, its amount kept.
void greyMachineTile(MainContext& ctx, int position);

void registerMachinesScreens(MainContext& ctx, Screens& screens);

} // namespace zozi
