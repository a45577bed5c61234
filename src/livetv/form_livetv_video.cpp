// The live screen's videos and TV, played by the player process.
#include "form_livetv.h"
#include "form_livetv_parts.h"

#include "livetv/widgets.h"

namespace zozi {

using namespace livetv;
using namespace livetv::screen;

// ---------------------------------------------------------------- videos and TV

void Form_livetv::ensurePlayer()
{
    if (player_) return;
    player_ = makePlayer_ ? makePlayer_() : nullptr;
    if (!player_) return;
    // Only a picture keeps the watchdog quiet: a clock that moves on over black (sound only,
    // or frames that never come) is a stall for the players.
    connect(player_.get(), &Playback::frameReady, this, [this](const QImage& f) {
        if (!playing_) return;
        player_videos->setFrame(f);
        stallTimer_.start();
    });
    connect(player_.get(), &Playback::ended, this, [this] {
        if (playing_) onVideoEnded();
    });
    connect(player_.get(), &Playback::failed, this, [this](const QString& why) {
        if (playing_) onVideoFailed(why);
    });
    connect(player_.get(), &Playback::playerLost, this, [this](const QString& why) {
        ++losses_;
        const QString item = !playing_ ? QString()
                             : mode_ == Medium::Tv ? tvAddress_
                             : vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
        if (playing_) onPlayerLost(why);
        if (losses_ == 1) emit playerTrouble(item);
    });
    connect(player_.get(), &Playback::playerUnavailable, this, [this](const QString& why) {
        qCWarning(lcLiveTv).noquote() << "no video player:" << why;
        if (!unavailableTold_) emit playerUnavailable(why);
        unavailableTold_ = true;
        if (playing_) onPlayerUnavailable();
    });
    connect(player_.get(), &Playback::unplayable, this, [this](const QString& why) {
        if (!playing_) return;
        const QString item = currentItem();
        if (!item.isEmpty() && !setAside_.contains(item)) {
            setAside_.insert(item);
            qCWarning(lcLiveTv).noquote() << "set aside for this run," << why << ':' << item;
            emit itemSetAside(item);
        }
        player_videos->clearFrame();
        if (mode_ != Medium::Tv) {
            onVideoFailed(why);
            return;
        }
        // Not tried again in this run, as a channel that brought the player down.
        playing_ = false;
        stallTimer_.stop();
        player_->close();
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
    });
}

void Form_livetv::setFileCheck(std::unique_ptr<livetv::FileCheck> check)
{
    files_ = std::move(check);
    connect(files_.get(), &FileCheck::answered, this, &Form_livetv::onFileChecked);
}

void Form_livetv::onFileChecked(quint64 ticket, bool there)
{
    // The medium changed, stopped or gave up meanwhile.
    if (ticket != checkTicket_ || !checking_ || !playing_) return;
    checking_ = false;
    if (mode_ == Medium::Tv) {
        if (there) {
            startTv(checkedUrl_);
            return;
        }
        playing_ = false;
        stallTimer_.stop();
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
        return;
    }
    if (currentItem() != checkedEntry_) {
        // The list was refilled meanwhile: its entry now.
        playCurrentVideo();
        return;
    }
    if (!there) {
        onVideoFailed(QStringLiteral("missing file"));
        return;
    }
    startVideo(checkedEntry_, checkedUrl_);
}

QString Form_livetv::currentItem() const
{
    if (mode_ == Medium::Tv) return tvAddress_;
    return vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
}

void Form_livetv::onPlayerUnavailable()
{
    // No item is to blame: the list stays as it is and is tried again in a minute.
    playing_ = false;
    stallTimer_.stop();
    player_videos->clearFrame();
    if (mode_ == Medium::Tv) player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
    retryTimer_.start();
}

void Form_livetv::startVideoMode()
{
    mode_ = Medium::Videos;
    modoVideo_ = true;
    player_videos->setGeometry(mediaArea());
    player_videos->show();
    ensurePlayer();
    // The first video may be any of them.
    pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false);
    playCurrentVideo();
}

void Form_livetv::playCurrentVideo()
{
    stallTimer_.stop();
    ++checkTicket_;
    checking_ = false;
    if (!player_) return;
    if (vidCurrent_ < 0 || vidCurrent_ >= videos_.size()) {
        // A refilled list may be shorter than the index: draw again within it.
        if (pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false) < 0) {
            playing_ = false;
            player_->close();
            player_videos->clearFrame();
            return;
        }
    }
    const QString entry = videos_.at(vidCurrent_);
    const QUrl url = sourceFor(entry);
    if (setAside_.contains(entry)) {
        playing_ = true;
        onVideoFailed(QStringLiteral("set aside for this run"));
        return;
    }
    playing_ = true;
    // The watchdog also bounds a file system that does not answer.
    stallTimer_.start();
    if (askForFile(entry, url)) return;
    startVideo(entry, url);
}

bool Form_livetv::askForFile(const QString& entry, const QUrl& url)
{
    if (!url.isLocalFile()) return false;
    checking_ = true;
    checkedEntry_ = entry;
    checkedUrl_ = url;
    files_->ask(checkTicket_, url.toLocalFile());
    return true;
}

void Form_livetv::startVideo(const QString& entry, const QUrl& url)
{
    player_->play(url);
    stallTimer_.start();
    emit videoStarted(entry);
}

void Form_livetv::onVideoEnded()
{
    playing_ = false;
    checking_ = false;
    stallTimer_.stop();
    if (mode_ == Medium::Tv) {
        Timer_videos.start();
        return;
    }
    failures_.reset();
    pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, true);
    Timer_videos.start();
}

void Form_livetv::onVideoFailed(const QString& why)
{
    playing_ = false;
    checking_ = false;
    stallTimer_.stop();
    if (mode_ == Medium::Tv) {
        qCWarning(lcLiveTv).noquote() << "TV channel not playing:" << tvAddress_ << why;
        if (player_) player_->close();
        player_videos->clearFrame();
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
        retryTimer_.start();
        return;
    }
    const QString entry = vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
    qCWarning(lcLiveTv).noquote() << "video skipped:" << entry << why;
    if (vidCurrent_ >= 0 && vidCurrent_ < videos_.size()) failures_.note(vidCurrent_);
    QList<int> others;
    for (int i = 0; i < videos_.size(); ++i)
        if (!failures_.has(i)) others << i;
    if (others.isEmpty()) {
        // A whole round failed: one bad file never stops the chain, but a bad list is not
        // hammered either.
        qCWarning(lcLiveTv) << "no video of the list plays; trying again in a minute";
        if (player_) player_->close();
        player_videos->clearFrame();
        retryTimer_.start();
        return;
    }
    vidCurrent_ = vidLast_ = pick_.among(others);
    Timer_videos.start();
}

void Form_livetv::onPlayerLost(const QString& why)
{
    const bool tv = mode_ == Medium::Tv;
    const QString item = tv ? tvAddress_ : vidCurrent_ >= 0 && vidCurrent_ < videos_.size() ? videos_.at(vidCurrent_) : QString();
    if (!item.isEmpty() && ++lossesByItem_[item] >= 2 && !setAside_.contains(item)) {
        setAside_.insert(item);
        qCWarning(lcLiveTv).noquote() << "set aside for this run, it brought the player down twice:" << item;
        emit itemSetAside(item);
    }
    player_videos->clearFrame();
    if (!tv) {
        onVideoFailed(why);
        return;
    }
    playing_ = false;
    stallTimer_.stop();
    qCWarning(lcLiveTv).noquote() << "TV channel lost its player:" << tvAddress_ << why;
    // Again once the player is back (it waits its pause), unless the channel is set aside.
    if (setAside_.contains(item)) player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
    else Timer_videos.start();
}

void Form_livetv::retryFailedVideos()
{
    if (scoreboardShown_ && interrupted_) return; // the give-back starts it again
    failures_.reset();
    if (mode_ == Medium::Tv) {
        playTv();
        return;
    }
    if (mode_ != Medium::Videos) return;
    pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false);
    playCurrentVideo();
}

void Form_livetv::Timer_videos_Timer()
{
    Timer_videos.stop();
    if (mode_ == Medium::Tv) playTv();
    else if (mode_ == Medium::Videos) playCurrentVideo();
}

QString Form_livetv::currentVideoSource() const
{
    return player_ ? player_->source().toString() : QString();
}

bool Form_livetv::videoVisible() const
{
    return player_videos->isVisibleTo(this);
}

QWidget* Form_livetv::videoSurface() const
{
    return player_videos;
}

void Form_livetv::setLista_videos(const QStringList& entries)
{
    videos_ = entries;
    failures_.reset();
    // A list that was empty (or all failing) starts playing at once.
    if (mode_ == Medium::Videos && !playing_ && !Timer_videos.isActive() && !(scoreboardShown_ && interrupted_)) {
        retryTimer_.stop();
        pick_.sorteia_indice(int(videos_.size()), vidCurrent_, vidLast_, false);
        playCurrentVideo();
    }
}

void Form_livetv::reloadVideos()
{
    setLista_videos(readList(List::Videos));
}

QString Form_livetv::tvNoticeDetail() const
{
    return config_.canal_tv.isEmpty() ? tvAddress_ : config_.canal_tv;
}

void Form_livetv::startTvMode()
{
    mode_ = Medium::Tv;
    player_videos->setGeometry(43, 179, 600, 453);
    player_videos->show();
    tvAddress_ = livetv::tvAddress(config_, &problems_);
    playTv();
}

void Form_livetv::playTv()
{
    ++checkTicket_;
    checking_ = false;
    if (!tvAddressWellFormed(tvAddress_) || setAside_.contains(tvAddress_)) {
        // No browser plug-in and no downloaded code: an address the media backend cannot
        // take gets the notice instead.
        player_videos->setNotice(QStringLiteral("TV indisponível"), tvNoticeDetail());
        return;
    }
    ensurePlayer();
    if (!player_) return;
    playing_ = true;
    stallTimer_.start();
    const QUrl url = sourceFor(tvAddress_);
    if (askForFile(tvAddress_, url)) return;
    startTv(url);
}

void Form_livetv::startTv(const QUrl& url)
{
    player_videos->setNotice({});
    player_->play(url);
    stallTimer_.start();
    emit videoStarted(tvAddress_);
}

bool Form_livetv::tvPlaceholderShown() const
{
    return !player_videos->notice().isEmpty();
}

} // namespace zozi
