// The tournament's scoreboard taking the media area over, and giving it back.
#include "form_livetv.h"
#include "form_livetv_parts.h"

#include "livetv/widgets.h"

namespace zozi {

using namespace livetv;
using namespace livetv::screen;

// ---------------------------------------------------------------- scoreboard takeover

void Form_livetv::mostra_competicao()
{
    // A second call would record the already stopped state over the one to give back.
    if (scoreboardShown_) return;
    scoreboardShown_ = true;
    board_.wallpaper_comp->show();
    board_.wallpaper_comp->raise();
    switch (mode_) {
    case Medium::Pictures:
        // Must come before the stop below: with interrupted_ still unset, ending a running fade
        // arms timer_imagens again through onFadeFinished.
        finishFadeNow();
        picDisplay->hide();
        timer_imagens.stop();
        modo_anterior_ = 0;
        interrupted_ = true;
        break;
    case Medium::Videos:
        url_video_anterior_ = currentVideoSource();
        // Cleared before the close, so that an ended or failed signal arriving from the player is
        // ignored rather than starting the next video.
        playing_ = false;
        if (player_) player_->close();
        Timer_videos.stop();
        stallTimer_.stop();
        retryTimer_.stop();
        modo_anterior_ = 1;
        interrupted_ = true;
        break;
    case Medium::Tv:
        // Hidden, not stopped.
        player_videos->hide();
        modo_anterior_ = 2;
        interrupted_ = true;
        break;
    case Medium::None:
        // interrupted_ stays false, so the give-back only hides the board.
        break;
    }
}

void Form_livetv::repoe_visualizacao()
{
    if (!scoreboardShown_) return;
    scoreboardShown_ = false;
    board_.wallpaper_comp->hide();
    if (!interrupted_) return;
    interrupted_ = false;
    switch (modo_anterior_) {
    case 0:
        picDisplay->show();
        // A slide that arrived under the board went in without a fade or a next step, so the 5000
        // ms count starts here.
        arm(timer_imagens, kPictureStepMs);
        break;
    case 1:
        // The playlist's current entry starts again, silent.
        Timer_videos.start();
        break;
    case 2:
        player_videos->show();
        break;
    default:
        break;
    }
}

} // namespace zozi
