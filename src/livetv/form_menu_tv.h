#pragma once
// The live-TV menu: the way into everything the live screen shows.
#include "menuframe.h"

namespace zozi::livetv {

class Form_menu_tv : public MenuFrameScreen {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_menu_tv";
    explicit Form_menu_tv(MainContext& ctx, QWidget* parent = nullptr);

    QPushButton* Command_imagens;
    QPushButton* Command_videos;
    QPushButton* Command_tv;
    QPushButton* Command_torneio;
    QPushButton* Command_patrocinadores;
    QPushButton* Command_mensagens;
    QPushButton* Command_voltar;

protected:
    void load() override;

private:
    void open(const char* name);
};

} // namespace zozi::livetv
