/*
 * Cuts a byte stream into requests that may arrive in pieces: current_ and open_ outlive each
 * push(), so a call can return none, one or several.
 */
#include "frame_reader.h"

#include "link/frame.h"

namespace zozi::sim {

std::vector<std::string> FrameReader::push(std::string_view bytes)
{
    std::vector<std::string> frames;
    for (char c : bytes) {
        if (c == '$') {
            // An abandoned request counts whole, with the '$' that opened it.
            skipped_ += current_.size() + (open_ ? 1 : 0);
            current_.clear();
            open_ = true;
            continue;
        }
        if (!open_) {
            ++skipped_;
            continue;
        }
        current_.push_back(c);
        if (current_.size() == std::size_t(frame::kLength)) {
            frames.push_back(std::move(current_));
            current_.clear();
            open_ = false;
        }
    }
    return frames;
}

} // namespace zozi::sim
