/*
 * Every multi-byte access goes through at() and set(), so their bounds check covers runs that
 * start or end outside the array.
 */
#include "memory.h"

#include <algorithm>

namespace zozi::sim {

std::uint8_t Memory::at(int addr) const
{
    return (addr >= 0 && addr < kSize) ? bytes_[std::size_t(addr)] : 0;
}

void Memory::set(int addr, std::uint8_t v)
{
    if (addr >= 0 && addr < kSize) bytes_[std::size_t(addr)] = v;
}

std::uint32_t Memory::le(int first, int count) const
{
    std::uint32_t v = 0;
    // Starts at the highest address: bytes 0x34, 0x12 at first and first + 1 give 0x1234.
    for (int k = count - 1; k >= 0; --k) v = (v << 8) | at(first + k);
    return v;
}

void Memory::setLe(int first, int count, std::uint32_t v)
{
    for (int k = 0; k < count; ++k, v >>= 8) set(first + k, std::uint8_t(v & 0xFF));
}

Data Memory::read(int first, int count) const
{
    Data d{};
    for (int k = 0; k < std::min(count, frame::kDataBytes); ++k) d[std::size_t(k)] = at(first + k);
    return d;
}

void Memory::write(int first, int count, const Data& bytes)
{
    for (int k = 0; k < std::min(count, frame::kDataBytes); ++k) set(first + k, bytes[std::size_t(k)]);
}

} // namespace zozi::sim
