#pragma once
// The players' live screen on the second monitor: a fixed 1280 x 720 layout with the title,
// the clock, four rotating table slots, a media area (videos, picture slideshow or TV),
// sponsor pictures over the media area, the message ticker and the tournament scoreboard.
//
// Who talks to it (the running screen is reached by name:
// qobject_cast<Form_livetv*>(screens.get(Form_livetv::kName)), null when it is not up):
// - the program creates it, places the window (it never moves itself), shows it; the first
//   show runs Form_Load(), which reads db_livetv once;
// - the list editors hand their lists over with setLista_*() (or make it re-read a list from
//   the database with reload*()), and switch and time the sponsor pictures with the
//   setSponsor*() calls; a new display mode is only taken at the next start;
// - the tournament lays its scoreboard over the media area with mostra_competicao() and gives
//   the medium back with repoe_visualizacao(); it fills the scoreboard's labels and pictures
//   (scoreboard()) itself.
//
// Everything runs on the screen thread from timers; nothing here waits or blocks.
#include "livetv/media.h"
#include "livetv/pick.h"
#include "livetv/rotation.h"
#include "livetv/slideshow.h"
#include "livetv/tables.h"
#include "livetv/ticker.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QTime>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

namespace zozi {

namespace livetv {
class BallSlot;
class PictureBox;
class TickerStrip;
} // namespace livetv

// What the live screen needs of the main screen.
struct LiveHost {
    std::function<int()> tableCount;          // n_contadores_existentes, read at every rotation step
    std::function<QString(int)> valorAPagar;  // amount text of table tile i (0-based)
    std::function<void()> endProgram;         // the main screen's orderly ending (a click on the clock)
};

class Form_livetv : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kName = "Form_livetv";
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 720;

    // The media area (where the video, the slideshow, the TV, sponsors and scoreboard lie).
    static QRect mediaArea() { return {42, 179, 600, 450}; }

    enum class Medium { None, Pictures, Videos, Tv };

    explicit Form_livetv(LiveHost host, QWidget* parent = nullptr);
    ~Form_livetv() override;

    // Test seams, set before Form_Load(): the time of day for the clock, the seed of the
    // random pick, and what plays videos and TV (the real player by default).
    std::function<QTime()> clockSource;
    void setRandomSeed(quint32 seed) { pick_ = livetv::RandomPick(seed); }
    void setPlayerFactory(std::function<std::unique_ptr<livetv::Playback>()> make) { makePlayer_ = std::move(make); }
    // What looks for video and TV files (off the screen thread by default).
    void setFileCheck(std::unique_ptr<livetv::FileCheck> check);

    // The load step: settings and lists from db_livetv, display mode, timers. Runs once
    // (the first show runs it when nobody did before); a failing step is skipped.
    void Form_Load();
    bool loaded() const { return loaded_; }
    // The program's end: the one close the players' screen accepts.
    void closeWithProgram();
    QStringList loadProblems() const { return problems_; }

    // ---- what the load read
    const livetv::LiveConfig& config() const { return config_; }
    Medium displayMode() const { return mode_; }
    // The medium in view now: the display mode, or None while the scoreboard covers it.
    Medium mediumOnShow() const;

    // ---- hand-over from the list editors
    // Replace a playlist of the running screen. Videos and pictures: the next pick draws from
    // the new list. Sponsors: the turn starts again at the first entry. Messages: the message
    // on the strip finishes its pass, then the ticker goes on with the new list's first entry.
    void setLista_videos(const QStringList& entries);
    void setLista_imagens(const QStringList& entries);
    void setLista_publicidade(const QStringList& entries);
    void setLista_mensagens(const QStringList& entries);
    // The same, from what db_livetv holds now.
    void reloadVideos();
    void reloadImagens();
    void reloadPublicidade();
    void reloadMensagens();
    // Sponsor pictures: on/off (the waiting timer), the interval in minutes and the display
    // time in seconds, applied at once; 0 means never. Values outside the ranges of
    // livetv::kTempoPubMin / kDuracaoPubS are refused (false) and change nothing.
    void setSponsorsEnabled(bool on);
    bool setSponsorIntervalMinutes(int minutes);
    bool setSponsorDurationSeconds(int seconds);
    // pub_activo, tempo_pub and duracao_pub from db_livetv, applied as the three calls above.
    void reloadSponsorSettings();
    const QStringList& Lista_videos() const { return videos_; }
    const QStringList& Lista_imagens() const { return imagens_; }
    const QStringList& Lista_publicidade() const { return publicidade_; }
    const QStringList& Lista_mensagens() const { return ticker_.messages(); }

    // ---- the tournament's scoreboard
    struct Scoreboard {
        QLabel* wallpaper_comp;   // the container, 600 x 450 over the media area
        QLabel* Label_mesa;
        QLabel* Label_jogador1;
        QLabel* Label_jogador2;
        QLabel* Picture_jogador1; // photos: set a pixmap (188 x 196, scaled)
        QLabel* Picture_jogador2;
        QLabel* Label_pontos1;
        QLabel* Label_pontos2;
        QLabel* Label_sets;
    };
    Scoreboard scoreboard() const { return board_; }
    // The scoreboard takes the media area over: the medium on show is remembered and stopped
    // (slideshow paused, video closed after keeping its address, TV hidden). Calling it again
    // while the scoreboard shows changes nothing further.
    void mostra_competicao();
    // The scoreboard goes; the remembered medium comes back (the slideshow goes on, the video
    // restarts the playlist's current entry, silent; the TV shows again).
    void repoe_visualizacao();
    bool scoreboardShown() const { return scoreboardShown_; }
    // What the takeover interrupted: 0 the slideshow, 1 the videos, 2 the TV; and the video's
    // address at that moment.
    int modo_anterior() const { return modo_anterior_; }
    QString url_video_anterior() const { return url_video_anterior_; }

    // ---- state for the tests and the benchmark
    QString slotText(int slot) const;   // slot 1..4
    int slotBall(int slot) const;       // ball number shown in slot 1..4
    int slotTable(int slot) const;      // table number shown in slot 1..4
    bool slotFree(int slot) const;      // slot 1..4 shows the free-ball banner
    int windowStart() const { return rotation_.windowStart(); }
    QString clockText() const { return Label_relogio->text(); }
    const livetv::TickerState& ticker() const { return ticker_; }
    int currentPicture() const { return picCurrent_; }
    int currentVideo() const { return vidCurrent_; }
    QString currentVideoSource() const;
    // A slideshow step is under way: the next picture is loading or fading in.
    bool crossFadeRunning() const;
    QImage displayedPicture() const;    // the slideshow box as shown
    bool sponsorShown() const;
    int sponsorIndex() const { return pubIndex_; } // the next sponsor to show
    QString sponsorShownPath() const { return pubShownPath_; }
    // A sponsor picture is being read (off the screen thread); it shows when it is there.
    bool sponsorLoading() const { return !pubWaiting_.isEmpty(); }
    // A table's banner is being read or drawn (off the screen thread).
    bool bannersLoading() const { return !bannersReading_.isEmpty(); }
    bool videoVisible() const;
    bool tvPlaceholderShown() const;
    QString tvAddress() const { return tvAddress_; }
    livetv::Playback* player() const { return player_.get(); }
    QWidget* videoSurface() const;

    // Timers, by their design names (interval and enabled state are what the tests read).
    QTimer Timer_roda_bilhares;
    QTimer Timer_relogio;
    QTimer Timer_mensagem;
    QTimer timer_imagens;
    QTimer Timer_videos;
    QTimer Timer_pub;
    QTimer Timer_apaga_pub;

    // Timer actions, public so tests can step them without waiting.
    void Timer_roda_bilhares_Timer();
    void Timer_relogio_Timer();
    void Timer_mensagem_Timer();
    void timer_imagens_Timer();
    void Timer_videos_Timer();
    void Timer_pub_Timer();
    void Timer_apaga_pub_Timer();
    void Label_relogio_Click();
    // The wait of a minute after every video failed is over (its timer calls this).
    void retryFailedVideos();
    // Armed while a video or TV plays; restarted by every frame or position change.
    const QTimer& watchdog() const { return stallTimer_; }
    bool retryPending() const { return retryTimer_.isActive(); }
    // Items (video entries as listed, the TV address) that brought the player down twice:
    // not played again in this run, and marked in their list screens.
    bool isSetAside(const QString& item) const { return setAside_.contains(item); }
    QStringList setAsideItems() const { return QStringList(setAside_.cbegin(), setAside_.cend()); }
    // How often the player crashed, ended or hung in this run.
    int playerLosses() const { return losses_; }
    // Moves the ticker by this many pixels (the timer moves it one pixel per 10 ms).
    void tickerStep(int pixels);

    // The clock's text for a time of day: "9:05", "14:30", "0:00".
    static QString clockFor(const QTime& t);

signals:
    // A new picture is in: faded in, or straight in as the first one (for tests and the benchmark).
    void pictureShown(int index);
    void videoStarted(const QString& source);
    // The player failed for the first time in this run, on item: said once, for the main
    // screen's status line.
    void playerTrouble(const QString& item);
    void itemSetAside(const QString& item);
    // The player program is missing or does not start (why names it): said once in a run.
    void playerUnavailable(const QString& why);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void buildControls();
    // The slots show the tables at these indexes (Rotation::step); a slot at -1 shows its own
    // place's table as free.
    void showWindow(const std::array<int, 4>& shown);
    void showSlot(int k, const livetv::TableShown& t);
    // Starts reading (or drawing) the banner of t off the screen thread; bannerRead follows.
    void readBanner(const livetv::TableShown& t);
    void bannerRead(int key, const QImage& img);
    int tablesShown() const;
    void prepareNextBanners(int tables);
    // The banner of key is on show or drawn ahead for the next step.
    bool keepBanner(int key) const;
    void startVideoMode();
    void startPictureMode();
    void startTvMode();
    void ensurePlayer();
    void playCurrentVideo();
    void playTv();
    void onVideoEnded();
    void onVideoFailed(const QString& why);
    void onPlayerLost(const QString& why);
    void onPlayerUnavailable();
    // A local file is looked for first, off the screen thread (onFileChecked goes on): true;
    // a stream: false, to be started at once.
    bool askForFile(const QString& entry, const QUrl& url);
    void onFileChecked(quint64 ticket, bool there);
    // Hands the entry or channel to the player once its file was found.
    void startVideo(const QString& entry, const QUrl& url);
    void startTv(const QUrl& url);
    // The video entry or TV address on the player now.
    QString currentItem() const;
    QString tvNoticeDetail() const;
    void loadPicture(int index, bool straightIn);
    void pictureBoxResized();
    void pictureLoaded(quint64 ticket, int index, const QString& path, bool ok, const QImage& picture);
    void fadeTick();
    void finishFadeNow();
    void onFadeFinished();
    QString picturePath(const QString& entry) const;
    void sponsorDecoded(const QString& path);
    QImage sponsorPicture(const QString& path) const;
    void showSponsor(const QString& path, const QImage& img);

    LiveHost host_;
    std::function<std::unique_ptr<livetv::Playback>()> makePlayer_;
    bool loaded_ = false;
    bool programEnding_ = false;
    QStringList problems_;
    livetv::LiveConfig config_;
    Medium mode_ = Medium::None;
    bool modoVideo_ = false;
    livetv::RandomPick pick_;
    QImage background_;

    QLabel* Label_titulo = nullptr;
    QLabel* Label_relogio = nullptr;
    std::array<livetv::BallSlot*, 4> bola_{};
    std::array<QLabel*, 4> valor_{};
    std::array<int, 4> slotBall_{1, 2, 3, 4};
    std::array<int, 4> slotTable_{0, 0, 0, 0};
    std::array<bool, 4> slotFree_{false, false, false, false};
    QHash<int, QPixmap> ballCache_;
    QSet<int> bannersReading_;
    QList<int> ballsAhead_;
    livetv::Rotation rotation_;

    livetv::PictureBox* picDisplay = nullptr;
    QStringList imagens_;
    int picCurrent_ = livetv::kNoEntry;
    int picLast_ = 0;
    int picShownIndex_ = -1;
    // The entry on show: a refilled list is compared by entry, its old index means nothing.
    QString picShownEntry_;
    QString fadeEntry_;
    livetv::CrossFade fade_;
    QImage fadeNext_;
    bool loadPending_ = false;
    bool straightIn_ = false; // the picture loading goes in without a fade
    quint64 loadTicket_ = 0;
    int fadeIndex_ = -1;
    QTimer fadeTimer_;
    QElapsedTimer fadeClock_;

    livetv::VideoSurface* player_videos = nullptr;
    std::unique_ptr<livetv::Playback> player_;
    QStringList videos_;
    int vidCurrent_ = livetv::kNoEntry;
    int vidLast_ = 0;
    bool playing_ = false;
    livetv::FailureRound failures_;
    QTimer stallTimer_;
    QTimer retryTimer_;
    QString tvAddress_;
    QHash<QString, int> lossesByItem_;
    QSet<QString> setAside_;
    int losses_ = 0;
    bool unavailableTold_ = false;
    std::unique_ptr<livetv::FileCheck> files_;
    quint64 checkTicket_ = 0; // the check whose answer is awaited; older answers are stale
    bool checking_ = false;
    QString checkedEntry_;
    QUrl checkedUrl_;

    QLabel* Picture_pub = nullptr;
    QStringList publicidade_;
    int pubIndex_ = -1;
    QString pubShownPath_;
    QString pubWaiting_; // the sponsor whose turn came before it was decoded
    bool pubOn_ = false;
    int pubIntervalMs_ = 0;
    int pubDurationMs_ = 0;

    livetv::TickerStrip* picture_mensagem = nullptr;
    livetv::TickerState ticker_;
    QElapsedTimer tickerClock_;
    qint64 tickerMoved_ = 0;

    Scoreboard board_{};
    bool scoreboardShown_ = false;
    bool interrupted_ = false; // the scoreboard stopped a medium that it must give back
    int modo_anterior_ = 0;
    QString url_video_anterior_;
};

} // namespace zozi
