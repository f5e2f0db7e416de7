#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/audio/audio_player_platform.h"

namespace quillora {

// Wraps the platform player and republishes its events as five signals: position,
// duration (known values only), playing, completion and error. Operations never fail
// towards the caller: problems become `errorStream` texts.
class AudioPlayerService : public QObject {
    Q_OBJECT
public:
    // Plays on the system's default output when no player is given.
    explicit AudioPlayerService(std::unique_ptr<AudioPlayerPlatform> player = nullptr, QObject* parent = nullptr);
    ~AudioPlayerService() override;

    // Loads a file; answers whether it is ready to play ("Audio file not found: " or
    // "Failed to set audio file: " on the error signal when not).
    QCoro::Task<bool> setFile(QString filePath);
    QCoro::Task<void> playCurrentFile();
    QCoro::Task<void> pause();
    QCoro::Task<void> stop();
    QCoro::Task<void> seek(std::chrono::milliseconds position);
    // Releases the player and its connections; later calls do nothing.
    void dispose();

Q_SIGNALS:
    void onPositionChanged(std::chrono::milliseconds position);
    void onDurationChanged(std::chrono::milliseconds duration);
    void playingStream(bool playing);
    void onPlayerComplete();
    void errorStream(const QString& error);

private:
    void publishPlaying(bool playing);
    void publishError(const QString& error);
    void onPlayerState(bool playing, bool completed);

    std::unique_ptr<AudioPlayerPlatform> player_;
    bool playing_ = false;
};

}  // namespace quillora
