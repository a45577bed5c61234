#pragma once
// What plays a video or channel on the list screens: the player process at half volume, with
// sound only where the machine has an audio output (the live screen itself stays silent).
#include "livetv/media.h"

#include <memory>

namespace zozi::livetv {

std::unique_ptr<Playback> makePreviewPlayback();

} // namespace zozi::livetv
