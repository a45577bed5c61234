// Fuzz target for the reply validator and the frame decoders: whatever arrives on the line,
// nothing reads outside its buffer, and what validates decodes back to the same frame.
#include "link/frame.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace zozi::frame;

namespace {
void require(bool ok)
{
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    static const std::string request = "/A8322C010325000000000000003%";

    const ReplyVerdict verdict = validateReply(in, request);
    const auto bytes = replyData(in);
    for (int first = -2; first <= 7; ++first) (void)littleEndian(bytes, first, 3);
    if (verdict == ReplyVerdict::Ok) {
        require(precheckReply(in) == ReplyVerdict::Ok);
        require(buildReply(in.substr(1, 7), *decodeByte(in[8], in[9]), *decodeByte(in[10], in[11]),
                           *decodeByte(in[12], in[13]), bytes) == in.substr(0, kLength));
    }
    // Validating against itself as the request only fails on the start mark, checksum or end.
    (void)validateReply(in, in);

    if (const auto r = parseRequest(in)) {
        require(r->address.size() == std::size_t(kAddressChars));
        const bool payloadRoundTrips = carriesPayload(r->command) || in.substr(14, 12) == std::string(12, '0');
        const bool markRoundTrips = (r->start == '*') == (r->address.front() == 'D');
        if (payloadRoundTrips && markRoundTrips)
            require(buildRequest(r->address, r->command, r->p2, r->p3, encodePayload(r->payload)) == in);
    }

    require(sn_para_endereco(in).size() == std::size_t(kAddressChars));
    (void)valor_digito_hex(in);
    long long cents = 0;
    for (std::size_t i = 0; i < size && i < 8; ++i) cents = (cents << 8) | data[i];
    const std::string money = formata_valor(cents);
    require(money.size() >= 4 && money[money.size() - 3] == ',');
    return 0;
}
