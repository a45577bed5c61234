#pragma once
// The TV channels: name, address and player kind, previewed on a click; Back makes TV the
// live screen's mode from the next start, with the channel in the boxes.
#include "livetv/editrows.h"
#include "livetv/media.h"
#include "menuframe.h"

#include <functional>
#include <memory>
#include <optional>

class QRadioButton;

namespace zozi::livetv {

class Form_menu_onlinetv : public MenuFrameScreen {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_menu_onlinetv";
    static std::function<std::unique_ptr<Playback>()> playbackFactory;

    explicit Form_menu_onlinetv(MainContext& ctx, QWidget* parent = nullptr);
    ~Form_menu_onlinetv() override;

    void lista_tv_Click(int row);
    void Command3_Click(); // New
    void Command4_Click(); // Change, or OK while adding
    void Command2_Click(); // Remove
    void Command_voltar_Click();
    bool adding() const { return adding_; }
    QString previewSource() const;

    QLineEdit* Text_nome;
    QListWidget* lista_tv;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QLabel* Label_Link;
    QLineEdit* Text_link;
    VideoSurface* WindowsMediaPlayer1;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command2;
    QPushButton* Command_voltar;

protected:
    void load() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fill();
    void clearBoxes();
    void setKind(std::optional<bool> media);
    std::optional<qint64> selectedKey() const;
    // Whether the address can be played here, told to then on the screen thread once any file
    // it names was looked for off it; not told when the operator moved on meanwhile.
    void checkAddress(const QString& address, std::function<void(bool playable)> then);
    // Adds the channel (no key) or changes the one of key.
    void store(rows::Channel c, std::optional<qint64> key);
    void stopPreview();
    bool setAside(const QString& address) const;
    void setButtons(bool novo, bool change, bool remove, bool back, bool list);
    QString changeCaption() const;
    void dbTrouble(const QString& detail);

    std::unique_ptr<Playback> player_;
    bool adding_ = false;
    // Bumped by every action on the list and by Back: an address check for an older one is dropped.
    quint64 asks_ = 0;
    // The channel last shown, added or changed, with its kind: the boxes are emptied after
    // OK and Change, yet Back makes that channel the one to show.
    std::optional<std::pair<QString, bool>> kept_;
};

} // namespace zozi::livetv
