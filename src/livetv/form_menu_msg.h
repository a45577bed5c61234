#pragma once
// The ticker messages: add, change and remove; Back hands the new set to the running ticker.
// A new message is kept on the screen until Confirm stores it.
#include "menuframe.h"

#include <optional>

namespace zozi::livetv {

class Form_menu_msg : public MenuFrameScreen {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_menu_msg";
    explicit Form_menu_msg(MainContext& ctx, QWidget* parent = nullptr);

    void lista_msg_Click(int row);
    void Command3_Click(); // New
    void Command4_Click(); // Change, or Confirm while adding
    void Command2_Click(); // Remove
    void Command_voltar_Click();
    bool adding() const { return adding_; }

    QLineEdit* Text_link;
    QListWidget* lista_msg;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command2;
    QPushButton* Command_voltar;

protected:
    void load() override;
    bool framesByLanguage() const override { return false; }
    void closeEvent(QCloseEvent* e) override;

private:
    void fill();
    void refresh();
    std::optional<qint64> selectedKey() const;
    void dbTrouble(const QString& detail);
    bool adding_ = false;
};

} // namespace zozi::livetv
