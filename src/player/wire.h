#pragma once
// What the counter and its player process share: the frame buffer's layout and the line
// messages on the player's standard input and output.
//
// counter -> player: "play <gen> <url>", "close <gen>", "ack <slot>" (write the next frame there)
// player -> counter: "ready", "tick" (every kHeartbeatMs), "frame <gen> <slot>", "pos <gen> <ms>",
//                    "ended <gen>", "failed <gen> <percent-encoded text>",
//                    "toolarge <gen> <width> <height>" (the picture is beyond fitsTheScreen)
// The buffer has kFrameSlots slots of one frame each. The counter draws a frame straight from
// its slot, never copying it, and grants the player one slot at a time that nothing on the
// counter's side still shows ("ack", after "ready" and after each frame); the player writes one
// frame there and waits for the next grant, dropping the frames that come meanwhile. So a frame
// on show is never written over: the screen holds one slot, the player writes another, and one
// more is spare for a frame kept a moment longer elsewhere.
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

constexpr int kFrameSlots = 3;

// The largest picture a medium may have: 4K, cinema's included. Its frames fit the player's
// memory; a larger one is refused rather than decoded.
constexpr int kLargestSide = 4096;
constexpr qint64 kLargestPixels = qint64(4096) * 2304;
inline bool fitsTheScreen(QSize size)
{
    return size.width() <= kLargestSide && size.height() <= kLargestSide
        && qint64(size.width()) * size.height() <= kLargestPixels;
}

// The player's memory (its data, not counting the shared frame buffer): 1080p takes some
// 230 MB, 4K some 250 MB, with a decoding thread per core on eight cores. Beyond it the player
// fails and is replaced; the counter PC keeps the rest.
constexpr qint64 kPlayerMemoryBytes = qint64(1024) << 20;

// One slot: its header, then the pixels (Format_RGB32, rows of width * 4 bytes).
inline std::size_t slotBytes(QSize size)
{
    return sizeof(FrameHeader) + frameBytes(size);
}

inline std::size_t bufferBytes(QSize size)
{
    return slotBytes(size) * kFrameSlots;
}

} // namespace zozi::player
