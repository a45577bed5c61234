#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zozi::sim {

// Cuts the byte stream from the program into requests: '$' opens one, the next 29 characters
// complete it. Bytes outside a request are skipped; a '$' inside one starts it again, since no
// request character is a '$' — that is how a torn request is left behind.
class FrameReader {
public:
    std::vector<std::string> push(std::string_view bytes);
    std::uint64_t skipped() const { return skipped_; }

private:
    std::string current_;
    bool open_ = false;
    std::uint64_t skipped_ = 0;
};

} // namespace zozi::sim
