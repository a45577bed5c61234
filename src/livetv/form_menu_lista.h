#pragma once
// The picture and the video list screens, one family: the stored files with a preview, New
// through the file dialog, Remove; Back stores the display mode and hands the list to the
// running live screen. A file that is away is kept and shown as missing.
#include "livetv/media.h"
#include "livetv/tables.h"
#include "menuframe.h"

#include <functional>
#include <memory>
#include <optional>

class QListWidgetItem;

namespace zozi::livetv {

class Form_menu_lista : public MenuFrameScreen {
    Q_OBJECT
public:
    enum class Kind { Imagens, Videos };
    static constexpr const char* kNameImagens = "Form_menu_img";
    static constexpr const char* kNameVideos = "Form_menu_videos";
    // What plays the video preview; the media backend by default.
    static std::function<std::unique_ptr<Playback>()> playbackFactory;
    static QString filter(Kind kind);

    Form_menu_lista(MainContext& ctx, Kind kind, QWidget* parent = nullptr);
    ~Form_menu_lista() override;

    void lista_Click(int row);
    void Command3_Click(); // New: opens the file dialog, which answers through chosen()
    void chosen(const QString& path);
    void Command2_Click(); // Remove
    void Command_voltar_Click();
    Kind kind() const { return kind_; }
    QString previewSource() const;

    QListWidget* lista;
    QLineEdit* Text_link;
    QLabel* Picture1 = nullptr;
    VideoSurface* WindowsMediaPlayer1 = nullptr;
    QPushButton* Command_play = nullptr;
    QPushButton* Command_stop = nullptr;
    QLabel* Label_falta;
    QPushButton* Command3;
    QPushButton* Command2;
    QPushButton* Command_voltar;

protected:
    void load() override;
    void closeEvent(QCloseEvent* e) override;

private:
    List table() const { return kind_ == Kind::Imagens ? List::Imagens : List::Videos; }
    void fill();
    void add(const QString& path);
    void stopPreview();
    // The selected row once the disk told whether its file is there: marks, notice, preview.
    void showRow(QListWidgetItem* it, bool missing);
    bool setAside(const QString& entry) const;
    void dbTrouble(const QString& detail);

    Kind kind_;
    std::unique_ptr<Playback> player_;
    QString previewPath_;
    quint64 fills_ = 0;
    // Bumped by every click, fill and close: a file's answer for an older one is dropped.
    quint64 asks_ = 0;
};

} // namespace zozi::livetv
