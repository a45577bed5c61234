#pragma once
// What the counter and its player process share: the frame buffer's layout and the line
// messages on the player's standard input and output.
//
// counter -> player: "play <gen> <url>", "close <gen>", "ack" (the last frame was taken)
// player -> counter: "ready", "tick" (every kHeartbeatMs), "frame <gen>", "pos <gen> <ms>",
//                    "ended <gen>", "failed <gen> <percent-encoded text>"
// The player writes a frame only after the one before was acknowledged, so one buffer is
// enough and never torn.
#include <QSize>
#include <QtGlobal>
#include <cstddef>

namespace zozi::player {

struct FrameHeader {
    quint32 width;
    quint32 height;
};

// Ticks come from the player's main thread: their absence means it is stopped or stuck.
constexpr int kHeartbeatMs = 250;

inline std::size_t frameBytes(QSize size)
{
    return std::size_t(size.width()) * std::size_t(size.height()) * 4;
}

inline std::size_t bufferBytes(QSize size)
{
    return sizeof(FrameHeader) + frameBytes(size);
}

} // namespace zozi::player
