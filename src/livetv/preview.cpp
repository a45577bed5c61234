#include "preview.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QVideoFrame>
#include <QVideoSink>

namespace zozi::livetv {

namespace {

class PreviewPlayback final : public Playback {
public:
    PreviewPlayback()
    {
        player_.setVideoSink(&sink_);
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            audio_ = std::make_unique<QAudioOutput>();
            audio_->setVolume(0.5f);
            player_.setAudioOutput(audio_.get());
        }
        connect(&sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& f) {
            if (f.isValid()) emit frameReady(f.toImage());
        });
        connect(&player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia) emit ended();
            else if (s == QMediaPlayer::InvalidMedia) emit failed(QStringLiteral("invalid media"));
        });
    }
    void play(const QUrl& source) override
    {
        player_.stop();
        player_.setSource(source);
        player_.play();
    }
    QUrl source() const override { return player_.source(); }
    void close() override
    {
        player_.stop();
        player_.setSource(QUrl());
    }

private:
    std::unique_ptr<QAudioOutput> audio_;
    QMediaPlayer player_;
    QVideoSink sink_;
};

} // namespace

std::unique_ptr<Playback> makePreviewPlayback()
{
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return std::make_unique<PreviewPlayback>();
}

} // namespace zozi::livetv
