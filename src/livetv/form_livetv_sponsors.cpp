// The live screen's sponsor pictures, laid over the media area in turn.
#include "form_livetv.h"
#include "form_livetv_parts.h"

#include "common/picturecache.h"

namespace zozi {

using namespace livetv;
using namespace livetv::screen;

// ---------------------------------------------------------------- sponsors

void Form_livetv::Timer_pub_Timer()
{
    if (publicidade_.isEmpty() || !pubWaiting_.isEmpty()) return; // nothing to show, or one on its way
    if (pubIndex_ < 0 || pubIndex_ >= publicidade_.size()) pubIndex_ = 0;
    const QString path = publicidade_.at(pubIndex_);
    pubIndex_ = (pubIndex_ + 1) % int(publicidade_.size());
    // Decoded once, off the screen thread, again only when the file changes; a picture not
    // decoded yet shows as soon as it is.
    const QImage img = sponsorPicture(path);
    if (!PictureCache::instance().known(path, Picture_pub->size(), Fit::Corner)) {
        pubWaiting_ = path;
        Timer_pub.stop();
        return;
    }
    showSponsor(path, img);
}

void Form_livetv::sponsorDecoded(const QString& path)
{
    if (path != pubWaiting_) return;
    pubWaiting_.clear();
    if (sponsorShown()) return;
    const QImage img = sponsorPicture(path);
    showSponsor(path, img);
    if (!sponsorShown() && pubOn_) arm(Timer_pub, pubIntervalMs_);
}

QImage Form_livetv::sponsorPicture(const QString& path) const
{
    // Only the box's worth is decoded and kept: the picture shows at its own scale from the
    // box's top-left corner, and what lies beyond is never seen.
    return PictureCache::instance().get(path, Picture_pub->size(), Fit::Corner);
}

void Form_livetv::showSponsor(const QString& path, const QImage& img)
{
    if (img.isNull()) {
        // An unreadable picture loses its turn; the next one comes after the interval.
        qCWarning(lcLiveTv).noquote() << "sponsor picture not loaded:" << path;
        return;
    }
    if (modoVideo_) player_videos->hide();
    Picture_pub->setPixmap(QPixmap::fromImage(img));
    Picture_pub->show();
    Picture_pub->raise();
    if (scoreboardShown_) board_.wallpaper_comp->raise();
    pubShownPath_ = path;
    arm(Timer_apaga_pub, pubDurationMs_);
    Timer_pub.stop();
}

void Form_livetv::Timer_apaga_pub_Timer()
{
    if (modoVideo_) player_videos->show();
    if (scoreboardShown_) board_.wallpaper_comp->raise();
    Picture_pub->hide();
    Picture_pub->clear();
    pubShownPath_.clear();
    Timer_apaga_pub.stop();
    // Switched off meanwhile: the turns stay off.
    if (pubOn_) arm(Timer_pub, pubIntervalMs_);
}

bool Form_livetv::sponsorShown() const
{
    return Picture_pub->isVisibleTo(this);
}

void Form_livetv::setSponsorsEnabled(bool on)
{
    pubOn_ = on;
    if (!on) {
        Timer_pub.stop();
        pubWaiting_.clear();
    } else if (!sponsorShown()) {
        arm(Timer_pub, pubIntervalMs_);
    }
}

bool Form_livetv::setSponsorIntervalMinutes(int minutes)
{
    if (!kTempoPubMin.contains(minutes)) return false;
    pubIntervalMs_ = minutes * 60000;
    Timer_pub.setInterval(pubIntervalMs_);
    if (pubOn_ && !sponsorShown()) arm(Timer_pub, pubIntervalMs_);
    return true;
}

bool Form_livetv::setSponsorDurationSeconds(int seconds)
{
    if (!kDuracaoPubS.contains(seconds)) return false;
    pubDurationMs_ = seconds * 1000;
    Timer_apaga_pub.setInterval(pubDurationMs_);
    if (sponsorShown()) arm(Timer_apaga_pub, pubDurationMs_);
    return true;
}

void Form_livetv::reloadSponsorSettings()
{
    const LiveConfig c = readConfig();
    setSponsorIntervalMinutes(c.tempo_pub);
    setSponsorDurationSeconds(c.duracao_pub);
    setSponsorsEnabled(c.pub_activo);
}

void Form_livetv::setLista_publicidade(const QStringList& entries)
{
    publicidade_ = entries;
    pubWaiting_.clear();
    // Decoded ahead of their turns.
    for (const QString& path : publicidade_) sponsorPicture(path);
    pubIndex_ = publicidade_.isEmpty() ? -1 : 0;
}

void Form_livetv::reloadPublicidade()
{
    setLista_publicidade(readList(List::Publicidade));
}

} // namespace zozi
