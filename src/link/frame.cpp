/*
 * Converts between values and the 29-character text frames of the serial line, for both of its
 * ends. buildRequest and validateReply serve the asking side, parseRequest and buildReply the
 * answering side, and both pairs rest on encodeByte, decodeByte and checksum. A frame holds its
 * start mark at 0, the address at 1..7, command, p2 and p3 at 8, 10 and 12, the data at 14..25,
 * the checksum at 26 and the end mark at 28. The builders write the checksum after the fields it
 * covers, because it is summed from the text already in place. Nothing is kept between calls.
 */
#include "frame.h"

namespace zozi::frame {

std::string digito_hex(int valor)
{
    // For 10 this gives 58, just past '9' (57); adding 7 skips to 'A', so the result is the text
    // "65", not the letter.
    int code = valor + 48;
    if (code > 57) code += 7;
    return std::to_string(code);
}

int valor_digito_hex(char c)
{
    // Unsigned, so that a character above 127 does not turn negative and pass for one below '0'.
    const auto code = static_cast<unsigned char>(c);
    if (code < 48) return 0;
    int v = code - 48;
    if (v > 9) v -= 7;
    return v;
}

int valor_digito_hex(std::string_view c)
{
    return c.empty() ? 0 : valor_digito_hex(c.front());
}

bool isUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

std::string encodeByte(std::uint8_t b)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    // Low nibble first: 0x2C becomes "C2".
    return {digits[b & 0x0F], digits[b >> 4]};
}

std::optional<std::uint8_t> decodeByte(char low, char high)
{
    // valor_digito_hex gives a number for non-hex characters too ('G' gives 16), so they must be
    // refused before it is called.
    if (!isUpperHex(low) || !isUpperHex(high)) return std::nullopt;
    return static_cast<std::uint8_t>(valor_digito_hex(low) | (valor_digito_hex(high) << 4));
}

namespace {
// A two-character pair read as a numeric conversion reads text: its leading digits, 0 for none.
int leadingNumber(std::string_view s)
{
    // "7A" reads as 7 and "A7" as 0.
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    int v = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        any = true;
    }
    return any ? v : 0;
}

std::string_view pairAt(std::string_view sn, std::size_t oneBased)
{
    const std::size_t pos = oneBased - 1;
    // substr throws when it starts past the end, so a short serial yields an empty pair here,
    // which leadingNumber reads as 0.
    if (pos >= sn.size()) return {};
    return sn.substr(pos, 2);
}
} // namespace

std::string sn_para_endereco(std::string_view sn)
{
    std::string out;
    out += sn.empty() ? ' ' : sn.front();
    // The pairs are taken last first and read as decimal: "A123456" gives 56, 34, 12, which are
    // 0x38, 0x22, 0x0C, hence "A8322C0".
    for (std::size_t start : {6u, 4u, 2u})
        out += encodeByte(static_cast<std::uint8_t>(leadingNumber(pairAt(sn, start)) & 0xFF));
    return out;
}

std::string endereco_para_sn(std::string_view endereco)
{
    if (endereco.size() != std::size_t(kAddressChars)) return std::string(endereco);
    std::string sn(1, endereco.front());
    for (std::size_t at : {5u, 3u, 1u}) {
        const auto b = decodeByte(endereco[at], endereco[at + 1]);
        // A pair of decimal digits cannot exceed 99, so a larger byte means this address did not
        // come from a serial.
        if (!b || *b > 99) return std::string(endereco);
        sn += char('0' + *b / 10);
        sn += char('0' + *b % 10);
    }
    return sn;
}

bool carriesPayload(std::uint8_t command)
{
    return command == cmd_escrever || command == cmd_acertar_relogio
        || command == cmd_acertar_relogio_contador || command == cmd_escrever_mensagem;
}

std::uint8_t checksum(std::string_view f)
{
    unsigned sum = 0;
    // Starts at 1, so the start mark does not affect the sum. 25 digits of 15 make 375, which is
    // why the result can wrap.
    for (std::size_t i = 1; i <= 25 && i < f.size(); ++i) sum += unsigned(valor_digito_hex(f[i]));
    return static_cast<std::uint8_t>(sum & 0xFF);
}

std::string buildRequest(std::string_view address, std::uint8_t command, std::uint8_t p2,
                         std::uint8_t p3, std::string_view payload12)
{
    std::string f(kLength, '0');
    f[0] = (!address.empty() && address.front() == 'D') ? '*' : '/';
    // A longer address is cut at 7 characters so that it cannot run into the command; a shorter
    // one keeps the '0' fill.
    for (int i = 0; i < kAddressChars && i < int(address.size()); ++i) f[1 + i] = address[i];
    f.replace(8, 2, encodeByte(command));
    f.replace(10, 2, encodeByte(p2));
    f.replace(12, 2, encodeByte(p3));
    // For other commands payload12 is ignored and the field stays all '0'.
    if (carriesPayload(command))
        for (int i = 0; i < kPayloadChars && i < int(payload12.size()); ++i) f[14 + i] = payload12[i];
    f.replace(26, 2, encodeByte(checksum(f)));
    f[28] = '%';
    return f;
}

std::string encodePayload(const std::uint8_t* bytes, int count)
{
    std::string p(kPayloadChars, '0');
    // Bytes past the sixth are dropped, which keeps the text at 12 characters.
    for (int k = 0; k < count && k < kDataBytes; ++k) p.replace(2 * k, 2, encodeByte(bytes[k]));
    return p;
}

const char* verdictName(ReplyVerdict v)
{
    switch (v) {
    case ReplyVerdict::Ok: return "ok";
    case ReplyVerdict::Short: return "short";
    case ReplyVerdict::BadStart: return "bad start mark";
    case ReplyVerdict::NonHex: return "non-hex character";
    case ReplyVerdict::EchoMismatch: return "wrong echo";
    case ReplyVerdict::BadChecksum: return "bad checksum";
    case ReplyVerdict::BadEnd: return "bad end mark";
    }
    return "?";
}

ReplyVerdict precheckReply(std::string_view r)
{
    // Must come first: the fixed indexes below, and those in validateReply, rely on this length.
    if (r.size() < std::size_t(kLength)) return ReplyVerdict::Short;
    if (r[0] != '!') return ReplyVerdict::BadStart;
    for (int i = 1; i <= 27; ++i)
        if (!isUpperHex(r[i])) return ReplyVerdict::NonHex;
    return ReplyVerdict::Ok;
}

ReplyVerdict validateReply(std::string_view r, std::string_view request)
{
    if (auto v = precheckReply(r); v != ReplyVerdict::Ok) return v;
    // The start mark is left out because a reply has its own. Address, command, p2 and p3 must all
    // come back unchanged, and a request too short to compare counts as a mismatch.
    for (int i = 1; i <= 13; ++i)
        if (i >= int(request.size()) || r[i] != request[i]) return ReplyVerdict::EchoMismatch;
    if (decodeByte(r[26], r[27]) != checksum(r)) return ReplyVerdict::BadChecksum;
    if (r[28] != '%') return ReplyVerdict::BadEnd;
    return ReplyVerdict::Ok;
}

std::array<std::uint8_t, kDataBytes> replyData(std::string_view r)
{
    std::array<std::uint8_t, kDataBytes> d{};
    for (int k = 0; k < kDataBytes; ++k) {
        const std::size_t i = 14 + 2 * k;
        // A missing or non-hex pair leaves 0, so a zero byte alone does not prove that data
        // arrived.
        if (i + 1 < r.size()) d[k] = decodeByte(r[i], r[i + 1]).value_or(0);
    }
    return d;
}

std::uint32_t littleEndian(const std::array<std::uint8_t, kDataBytes>& d, int first, int count)
{
    std::uint32_t v = 0;
    // Runs from the highest byte down: 0x10, 0x27 gives 0x27 * 256 + 0x10 = 10000. With count
    // above 4 the highest bytes are shifted out.
    for (int k = count - 1; k >= 0; --k) {
        const int i = first + k;
        v = (v << 8) | ((i >= 0 && i < kDataBytes) ? d[i] : 0u);
    }
    return v;
}

std::optional<Request> parseRequest(std::string_view f)
{
    if (f.size() != std::size_t(kLength)) return std::nullopt;
    if (f[0] != '/' && f[0] != '*') return std::nullopt;
    // The four letters accepted are themselves hex digits, so a reply echoing the address can pass
    // precheckReply.
    if (std::string_view("ABDF").find(f[1]) == std::string_view::npos) return std::nullopt;
    for (int i = 2; i <= 27; ++i)
        if (!isUpperHex(f[i])) return std::nullopt;
    if (f[28] != '%') return std::nullopt;
    if (decodeByte(f[26], f[27]) != checksum(f)) return std::nullopt;
    Request r;
    r.start = f[0];
    r.address = std::string(f.substr(1, kAddressChars));
    // The loop above has checked each of these characters, so decodeByte returns a value here and
    // below.
    r.command = *decodeByte(f[8], f[9]);
    r.p2 = *decodeByte(f[10], f[11]);
    r.p3 = *decodeByte(f[12], f[13]);
    for (int k = 0; k < kDataBytes; ++k) r.payload[k] = *decodeByte(f[14 + 2 * k], f[15 + 2 * k]);
    return r;
}

std::string buildReply(std::string_view address, std::uint8_t command, std::uint8_t p2,
                       std::uint8_t p3, const std::array<std::uint8_t, kDataBytes>& data)
{
    std::string f(kLength, '0');
    f[0] = '!';
    for (int i = 0; i < kAddressChars && i < int(address.size()); ++i) f[1 + i] = address[i];
    f.replace(8, 2, encodeByte(command));
    f.replace(10, 2, encodeByte(p2));
    f.replace(12, 2, encodeByte(p3));
    // Unlike a request, a reply carries its data bytes whatever the command.
    f.replace(14, kPayloadChars, encodePayload(data.data(), kDataBytes));
    f.replace(26, 2, encodeByte(checksum(f)));
    f[28] = '%';
    return f;
}

std::string formata_valor(long long c)
{
    // The magnitude as unsigned: negating the most negative count would overflow.
    const unsigned long long m = c < 0 ? 0ULL - static_cast<unsigned long long>(c) : static_cast<unsigned long long>(c);
    const unsigned long long r = m % 100;
    // The sign is written apart because the whole part may be 0: -5 gives "-0,05", and -1205 gives
    // "-12,05".
    return std::string(c < 0 ? "-" : "") + std::to_string(m / 100) + "," + (r < 10 ? "0" : "") + std::to_string(r);
}

} // namespace zozi::frame
