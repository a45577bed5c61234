#pragma once
// The 80-byte message block of a table display and its 14 frames: byte 0 the length (0 for an
// inactive message), bytes 1..79 the characters in the displays' code page, Windows-1252.
// Written by the display-messages screen and by the polling's advertising block, read back
// by the screen. No Qt: texts are UTF-8.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zozi::msgblock {

constexpr int kBlockBytes = 80;
constexpr int kMaxChars = 79;
constexpr int kFrames = 14;
// Every text goes out followed by these nine spaces; they count in the length.
constexpr std::string_view kTrailer = "         ";

// Display memory: the three stored messages in the message memory (commands 13 and 14), the
// welcome and the personal or advertising block in the main memory (commands 2 and 1).
constexpr std::uint8_t mem_mensagem = 0;           // message n (1..3) at 80 (n - 1)
constexpr std::uint8_t reg_mensagem_boas_vindas = 10;
constexpr std::uint8_t reg_mensagem_personalizada = 93;
constexpr std::uint8_t reg_mostra_tarifario = 234;

using Block = std::array<std::uint8_t, kBlockBytes>;

// Windows-1252 bytes of a UTF-8 text, one byte a character; a character the code page lacks
// (or a broken UTF-8 sequence) becomes '?'.
std::string toCp1252(std::string_view utf8);
// UTF-8 text of Windows-1252 bytes; the five codes the code page leaves unassigned become '?'.
std::string fromCp1252(std::string_view bytes);
// What a display is sent of a text: its Windows-1252 bytes, with '?' also for control
// characters, which have no face on a display (and a zero byte would end the text early).
std::string toDisplayBytes(std::string_view utf8);

// The block of an entered text: the text and the nine spaces, cut to limit characters
// (at most 79), the length byte that count when active and 0 when not, zeros after the text.
// Control characters go as '?' like any character the displays cannot show.
Block buildBlock(std::string_view utf8Text, bool active, int limit = kMaxChars);

// Frame n (0..13) of a block: offset within the block and byte count (6, the last 2).
struct FramePart {
    int offset = 0;
    int count = 0;
};
constexpr FramePart framePart(int n) { return {6 * n, n == kFrames - 1 ? 2 : 6}; }
// The 12 data characters of frame n: its bytes low nibble first, the rest '0'.
std::string framePayload(const Block& block, int n);

// Reading a block back, frame by frame: the characters a frame adds (UTF-8), the bytes up to
// the first zero byte of the frame. firstFrame skips byte 0, the length.
std::string frameText(const std::uint8_t* bytes, int count, bool firstFrame);
// The text less the spaces it ends with.
std::string stripTrailingSpaces(std::string text);

} // namespace zozi::msgblock
