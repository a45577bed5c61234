#pragma once
#include "link/frame.h"

#include <array>
#include <cstdint>

namespace zozi::sim {

using Data = std::array<std::uint8_t, frame::kDataBytes>;

// 256 bytes addressed by a frame's p2. Addresses past the end read 0 and ignore writes,
// which is what a request reaching over the top (p2 = 253, p3 = 6) gets.
class Memory {
public:
    static constexpr int kSize = 256;

    std::uint8_t at(int addr) const;
    void set(int addr, std::uint8_t v);

    // Little-endian value of count bytes (1..4) from first.
    std::uint32_t le(int first, int count) const;
    void setLe(int first, int count, std::uint32_t v);

    // Data bytes of a read reply: byte k = address first + k for k < count, others 0.
    Data read(int first, int count) const;
    void write(int first, int count, const Data& bytes);

private:
    std::array<std::uint8_t, kSize> bytes_{};
};

} // namespace zozi::sim
