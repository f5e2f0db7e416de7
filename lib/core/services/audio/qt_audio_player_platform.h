#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/services/audio/audio_player_platform.h"

class QAudioOutput;
class QMediaPlayer;

namespace quillora {

class SettingsService;

// Playback with Qt Multimedia, on the output the user chose or the system's default.
// A path may also be an http(s) address (voice samples are played from their host).
class QtAudioPlayerPlatform : public AudioPlayerPlatform {
    Q_OBJECT
public:
    static constexpr int loadTimeoutMs = 10000;
    // The chosen output's id, asked before every load; none: the system's default.
    using OutputChoice = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit QtAudioPlayerPlatform(QObject* parent = nullptr);
    explicit QtAudioPlayerPlatform(OutputChoice output, QObject* parent = nullptr);
    // Playback on the output chosen in the settings, read anew before every load, so a
    // new choice takes effect at the next file without a restart.
    static std::unique_ptr<QtAudioPlayerPlatform> onChosenOutput(SettingsService& settings);
    ~QtAudioPlayerPlatform() override;

    QCoro::Task<void> load(QString path) override;
    QCoro::Task<void> play() override;
    QCoro::Task<void> pause() override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> seek(std::chrono::milliseconds position) override;

private:
    void publishState();
    QCoro::Task<void> applyOutput();

    OutputChoice outputChoice_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    bool loaded_ = false;
    bool endReported_ = false;
};

}  // namespace quillora
