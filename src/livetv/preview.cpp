#include "preview.h"

namespace zozi::livetv {

std::unique_ptr<Playback> makePreviewPlayback()
{
    // The same player process as the live screen's, at half volume.
    return makeMediaPlayback({500, 340}, 0.5f);
}

} // namespace zozi::livetv
