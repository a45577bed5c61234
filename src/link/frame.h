#pragma once
// The 29-character frame of the hall's serial line: pure functions, no Qt, so the
// device simulator and the fuzzer use exactly the code the program uses.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zozi::frame {

constexpr int kLength = 29;
constexpr int kPayloadChars = 12;
constexpr int kDataBytes = 6;
constexpr int kAddressChars = 7;

// Command numbers. 11 means acknowledge to a timer and light switch to a lighting interface.
enum Command : std::uint8_t {
    cmd_ler = 1,
    cmd_escrever = 2,
    cmd_acertar_relogio = 5,
    cmd_acertar_relogio_contador = 6,
    cmd_confirmar = 11,
    cmd_comutar_luz = 11,
    cmd_ler_luz = 12,
    cmd_escrever_mensagem = 13,
    cmd_ler_mensagem = 14,
    cmd_abrir_programacao = 15,
    cmd_fechar_programacao = 16,
};

// Decimal text of the character code of the uppercase hex digit of valor (0..15).
std::string digito_hex(int valor);
// Value of an uppercase hex digit; 0 for empty text or a character below '0'.
int valor_digito_hex(std::string_view c);
int valor_digito_hex(char c);

// Frame address ("A8322C0") from a stored 7-character serial ("A123456").
std::string sn_para_endereco(std::string_view sn);
// The serial back from a frame address, for messages; the address itself when it is not one.
std::string endereco_para_sn(std::string_view endereco);

// Two characters, low nibble first.
std::string encodeByte(std::uint8_t b);
// Byte from two characters low nibble first; nullopt when either is not an uppercase hex digit.
std::optional<std::uint8_t> decodeByte(char low, char high);

bool isUpperHex(char c);
bool carriesPayload(std::uint8_t command);

// Sum of the hex values of characters 1..25, modulo 256.
std::uint8_t checksum(std::string_view frame29);

// A complete request: start mark, address, command, p2, p3, payload (for commands that carry
// one), checksum and end mark. payload12 shorter than 12 is padded with '0'.
std::string buildRequest(std::string_view address, std::uint8_t command, std::uint8_t p2,
                         std::uint8_t p3, std::string_view payload12);

// Payload text for up to 6 bytes, byte 0 first, each low nibble first; the rest '0'.
std::string encodePayload(const std::uint8_t* bytes, int count);
template <std::size_t N>
std::string encodePayload(const std::array<std::uint8_t, N>& b) { return encodePayload(b.data(), int(N)); }

enum class ReplyVerdict {
    Ok,
    Short,        // fewer than 29 characters
    BadStart,     // character 0 is not '!'
    NonHex,       // a character in 1..27 is not an uppercase hex digit
    EchoMismatch, // characters 1..13 differ from the request
    BadChecksum,
    BadEnd,       // character 28 is not '%'
};
const char* verdictName(ReplyVerdict v);

// The receive handler's first look: start mark and hex characters only.
ReplyVerdict precheckReply(std::string_view reply);
// Full validation of a reply against the request it answers, in the exchange's order.
ReplyVerdict validateReply(std::string_view reply, std::string_view request);

// Decoded data bytes of a validated reply (characters 14..25).
std::array<std::uint8_t, kDataBytes> replyData(std::string_view reply);
// Little-endian value of count bytes from data byte first; out-of-range bytes read as 0.
std::uint32_t littleEndian(const std::array<std::uint8_t, kDataBytes>& data, int first, int count);

// The device side of the line.
struct Request {
    char start = '/';
    std::string address;   // 7 characters
    std::uint8_t command = 0;
    std::uint8_t p2 = 0;
    std::uint8_t p3 = 0;
    std::array<std::uint8_t, kDataBytes> payload{};
};
// Parses a request frame; nullopt when its form, hex characters, checksum or end mark are wrong.
std::optional<Request> parseRequest(std::string_view frame29);
std::string buildReply(std::string_view address, std::uint8_t command, std::uint8_t p2,
                       std::uint8_t p3, const std::array<std::uint8_t, kDataBytes>& data);

// Whole cents as euros, comma, two cent digits ("12,34"). Negative amounts keep their sign.
std::string formata_valor(long long centimos);

} // namespace zozi::frame
