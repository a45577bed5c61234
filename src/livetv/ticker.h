#pragma once
// The message ticker: one message at a time scrolls from the strip's right edge to the left,
// then the next message of the list enters from the right.
#include <QString>
#include <QStringList>
#include <functional>

namespace zozi::livetv {

class TickerState {
public:
    using WidthOf = std::function<int(const QString&)>;

    // At load: the first message (empty with an empty list) enters from the right edge.
    void start(const QStringList& messages, int stripWidth);
    // A new list: the message on the strip finishes its pass, then the new first entry follows.
    void setMessages(const QStringList& messages);
    // Moves the message `pixels` to the left; once it has left the strip on the left, the next
    // message (the first after the last) enters at the right edge.
    void step(int pixels, const WidthOf& widthOf);

    int x() const { return x_; }
    const QString& current() const { return current_; }
    int index() const { return index_; } // -1: none selected (a fresh list)
    const QStringList& messages() const { return messages_; }
    int stripWidth() const { return stripWidth_; }

private:
    QStringList messages_;
    int index_ = -1;
    QString current_;
    int x_ = 0;
    int stripWidth_ = 721;
};

} // namespace zozi::livetv
