#pragma once

#include <memory>

#include "core/services/audio/audio_player_platform.h"

class QAudioOutput;
class QMediaPlayer;

namespace quillora {

// Playback with Qt Multimedia on the system's default audio output.
class QtAudioPlayerPlatform : public AudioPlayerPlatform {
    Q_OBJECT
public:
    static constexpr int loadTimeoutMs = 10000;

    explicit QtAudioPlayerPlatform(QObject* parent = nullptr);
    ~QtAudioPlayerPlatform() override;

    QCoro::Task<void> load(QString path) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> seek(std::chrono::milliseconds position) override;

private:
    void publishState();

    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    bool loaded_ = false;
    bool endReported_ = false;
};

}  // namespace quillora
