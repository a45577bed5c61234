#pragma once
// The machines screen: 102 machine tiles, fourteen to a page, and its status bar.
#include "usercontrol2.h"

#include <QWidget>
#include <array>

class QLabel;
class QPushButton;

namespace zozi {

struct SharedState;

class Form_maquinas : public QWidget {
    Q_OBJECT
public:
    explicit Form_maquinas(SharedState& state, QWidget* parent = nullptr);

    UserControl2* Maq(int position) { return tiles_[std::size_t(std::clamp(position, 0, 101))]; }
    QPushButton* Command_seguinte;
    QPushButton* Command_anterior;
    // StatusBar1 panels 1..4.
    void setPanel(int panel, const QString& text);
    QString panel(int panel) const;
    void showPage(int page);

private:
    SharedState& s_;
    std::array<UserControl2*, 102> tiles_{};
    std::array<QLabel*, 4> panels_{};
};

} // namespace zozi
