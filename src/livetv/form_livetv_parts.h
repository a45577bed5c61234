#pragma once
// What the live screen's files share: the slideshow's step, the state texts' face and the
// arming of its timers.
#include <QTimer>

#include <algorithm>

namespace zozi::livetv::screen {

inline constexpr int kPictureStepMs = 5000; // one picture every 5 seconds
inline constexpr const char* kLcdTextFace = "DSEG14 Classic";

// 0 means the timer never fires.
inline void arm(QTimer& t, int ms)
{
    t.setInterval(std::max(0, ms));
    if (ms > 0) t.start();
    else t.stop();
}

} // namespace zozi::livetv::screen
