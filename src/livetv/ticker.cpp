/*
 * Moves one message at a time across a strip, pixel by pixel, and takes the next from the list
 * when it has gone.
 */
#include "ticker.h"

namespace zozi::livetv {

void TickerState::start(const QStringList& messages, int stripWidth)
{
    messages_ = messages;
    stripWidth_ = stripWidth;
    index_ = messages_.isEmpty() ? -1 : 0;
    current_ = messages_.isEmpty() ? QString() : messages_.first();
    x_ = stripWidth_;
}

void TickerState::setMessages(const QStringList& messages)
{
    messages_ = messages;
    // current_ is kept, so the old text finishes its pass; -1 makes step take entry 0 next.
    index_ = -1;
}

void TickerState::step(int pixels, const WidthOf& widthOf)
{
    for (int i = 0; i < pixels; ++i) {
        const int w = current_.isEmpty() ? 0 : widthOf(current_);
        // A text 100 wide runs until x_ is -100.
        if (x_ > -w) {
            --x_;
            continue;
        }
        if (messages_.isEmpty()) {
            index_ = -1;
            current_.clear();
        } else {
            index_ = (index_ < 0 || index_ >= messages_.size() - 1) ? 0 : index_ + 1;
            current_ = messages_.at(index_);
        }
        x_ = stripWidth_;
        // A new message starts at the edge: the rest of this step's pixels are dropped.
        break;
    }
}

} // namespace zozi::livetv
