#include "sound.h"

#include "common/media.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMediaDevices>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace zozi {

namespace {

Sound::Recorder* recorder = nullptr;

// Lives under the application object so its effects go before the audio back end does.
class Player : public QObject {
public:
    explicit Player(QObject* parent) : QObject(parent)
    {
        haveOutput_ = !QMediaDevices::audioOutputs().isEmpty();
        // A headset plugged in or pulled out: start again with the new default device.
        connect(&devices_, &QMediaDevices::audioOutputsChanged, this, [this] {
            haveOutput_ = !QMediaDevices::audioOutputs().isEmpty();
            qDeleteAll(effects_);
            effects_.clear();
        });
    }

    void play(const QString& path)
    {
        if (!haveOutput_ || !QFileInfo::exists(path)) return;
        QSoundEffect*& effect = effects_[path];
        if (effect && effect->status() == QSoundEffect::Error) {
            // An unreadable file may have been replaced since: load it afresh.
            delete effect;
            effect = nullptr;
        }
        if (!effect) {
            effect = new QSoundEffect(this);
            effect->setSource(QUrl::fromLocalFile(path));
        }
        // Plays as soon as the file is loaded; a sound still playing starts over.
        effect->play();
    }

private:
    QMediaDevices devices_;
    bool haveOutput_ = false;
    QHash<QString, QSoundEffect*> effects_;
};

Player* player()
{
    static QPointer<Player> instance;
    if (!instance && QCoreApplication::instance())
        instance = new Player(QCoreApplication::instance());
    return instance;
}

} // namespace

void Sound::play(const QString& name)
{
    if (recorder) {
        recorder->played_.append(name);
        return;
    }
    if (Player* p = player()) p->play(media::soundPath(name));
}

Sound::Recorder::Recorder() : previous_(recorder) { recorder = this; }

Sound::Recorder::~Recorder() { recorder = previous_; }

} // namespace zozi
