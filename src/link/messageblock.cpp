/*
 * Texts turn into display blocks here, and blocks read from a display turn back into texts. On the
 * way out a text is converted, its control bytes are masked, the trailing spaces and length byte
 * are added, and the block is encoded one frame at a time. On the way back a frame's bytes are
 * converted to UTF-8. Both directions share one iconv loop, and no state is kept between calls.
 */
#include "messageblock.h"

#include "frame.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace zozi::msgblock {

namespace {

// Bytes a UTF-8 sequence takes from its lead byte; 1 for a byte that cannot lead.
std::size_t utf8Length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    // 0xF5 and above end here as 1; continuation bytes and the overlong leads 0xC0 and 0xC1 fall
    // through to 1 below.
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// One conversion with iconv, each character it cannot take replaced by '?'; skip says how
// many input bytes that character held.
template <typename Skip>
std::string convert(const char* to, const char* from, std::string_view in, Skip skip)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    // Without a converter the result has one '?' per input byte, so a two-byte UTF-8 character
    // gives two.
    if (cd == iconv_t(-1)) return std::string(in.size(), '?');
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[256];
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, std::size_t(dst - buffer));
        if (r != std::size_t(-1)) continue;
        // Only the buffer was full: its bytes are already appended and src and left have moved on,
        // so the loop resumes there.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: the character cannot be had in the target code page.
        const std::size_t n = std::min(left, skip(static_cast<unsigned char>(*src)));
        // Capped by left: a lone 0xE2 at the end asks for 3 bytes, but only 1 is skipped.
        src += n;
        left -= n;
        out.push_back('?');
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string toCp1252(std::string_view utf8)
{
    return convert("WINDOWS-1252", "UTF-8", utf8, utf8Length);
}

std::string fromCp1252(std::string_view bytes)
{
    return convert("UTF-8", "WINDOWS-1252", bytes, [](unsigned char) { return std::size_t(1); });
}

std::string toDisplayBytes(std::string_view utf8)
{
    std::string text = toCp1252(utf8);
    // The cast matters where char is signed: 0xE9 would be negative, below 0x20, and accented
    // letters would become '?'.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return text;
}

Block buildBlock(std::string_view utf8Text, bool active, int limit)
{
    limit = std::clamp(limit, 0, kMaxChars);
    std::string text = toDisplayBytes(utf8Text);
    text.append(kTrailer);
    // The cut comes after the spaces are added, so they go first: 75 characters and 9 spaces make
    // 84, cut to 79, which leaves 4 spaces.
    if (int(text.size()) > limit) text.resize(std::size_t(limit));
    Block b{};
    // An inactive block still carries its text; only the length is 0.
    b[0] = active ? std::uint8_t(text.size()) : 0;
    std::copy(text.begin(), text.end(), b.begin() + 1);
    return b;
}

std::string framePayload(const Block& block, int n)
{
    const FramePart f = framePart(std::clamp(n, 0, kFrames - 1));
    return frame::encodePayload(block.data() + f.offset, f.count);
}

std::string frameText(const std::uint8_t* bytes, int count, bool firstFrame)
{
    std::string raw;
    for (int i = firstFrame ? 1 : 0; i < count; ++i) {
        if (bytes[i] == 0) break;
        raw.push_back(char(bytes[i]));
    }
    return fromCp1252(raw);
}

std::string stripTrailingSpaces(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

} // namespace zozi::msgblock
