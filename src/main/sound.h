#pragma once
// The tile's sounds. Playing never holds the caller: the polling goes on while a sound
// plays, and a PC without a sound card (or without the file) simply stays silent.
#include <QString>
#include <QStringList>

namespace zozi {

class Sound {
public:
    // Starts sons/<name>.wav from the current folder and returns at once.
    // name: "beep", "beep.wav" or "sons/beep.wav".
    static void play(const QString& name);

    // While a Recorder lives, play() only notes the names it is asked for (as given)
    // and makes no sound, so tests can check which sounds a handler asked for.
    class Recorder {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;

        const QStringList& played() const { return played_; }
        void clear() { played_.clear(); }

    private:
        friend class Sound;
        QStringList played_;
        Recorder* previous_ = nullptr;
    };
};

} // namespace zozi
