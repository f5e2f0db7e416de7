#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/tts/tts_endpoints.h"
#include "core/services/tts/tts_error.h"
#include "core/services/tts/tts_provider.h"

namespace quillora {

class AudioPlayerPlatform;
class CloudSpeechSynthesizer;
class SystemSpeechEngine;
class TtsSettings;

struct TtsServiceOptions {
    using EngineFactory = std::function<std::unique_ptr<SystemSpeechEngine>()>;
    using PlayerFactory = std::function<std::unique_ptr<AudioPlayerPlatform>()>;

    TtsEndpoints endpoints;
    // The player of synthesised files; Qt Multimedia when none is given.
    PlayerFactory player;
    // The system synthesiser, made on first use; Qt TextToSpeech when none is given.
    EngineFactory systemEngine;
    // Where synthesised audio is kept while it plays; the system's temporary folder when empty.
    QString temporaryDirectory;
    // How often a long reading looks whether it was stopped.
    std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100);
};

// Speaks text aloud with OpenAI, ElevenLabs or the system synthesiser, chosen from the
// settings and the stored keys. Only the latest request plays: every `speak` and every
// stop overtakes what came before. Nothing fails towards the caller.
class TtsService : public QObject {
    Q_OBJECT
public:
    static constexpr int longTextThreshold = 500;
    static inline const QString defaultOpenAIVoice = QStringLiteral("alloy");
    static inline const QString defaultElevenLabsVoice = QStringLiteral("21m00Tcm4TlvDq8ikWAM");

    explicit TtsService(std::shared_ptr<TtsSettings> settings, TtsServiceOptions options = {},
                        QObject* parent = nullptr);
    ~TtsService() override;

    // The engine to use: decided on the first call, then cached.
    QCoro::Task<TtsProvider> getProvider();
    // Forgets the engine and its key; the next request decides again.
    void clearProviderCache();

    // True once the text was handed to playback (cloud) or spoken (system); false when
    // nothing was spoken. `language` (a code, or "auto") guides the system voice only.
    QCoro::Task<bool> speak(QString text, std::optional<QString> language = std::nullopt);
    // Any length, in chunks one after another; true when at least one chunk started.
    QCoro::Task<bool> speakLong(QString text);
    // Stops whatever is spoken and ends a long reading.
    QCoro::Task<void> stopSpeaking();

    bool isSpeaking() const { return speaking_; }
    // Why the latest request spoke nothing; none when it spoke or nothing was asked.
    const std::optional<TtsError>& lastFailure() const { return lastFailure_; }
    // The synthesised file now loaded in the player, if any.
    std::optional<QString> temporaryFile() const { return tempFile_; }

    // Releases the player and the system engine, ends the stream and deletes the
    // temporary file; later requests give false.
    void dispose();

Q_SIGNALS:
    // Every change of the speaking flag, and a false on every stop.
    void speakingStream(bool speaking);
    // The system voice broke off with an error after it had begun; the caller has its
    // answer already, so this is the only word of it.
    void speechFailed();

private:
    struct Attempt {
        bool started = false;
        quint64 request = 0;
    };

    QCoro::Task<Attempt> speakRequest(QString text, std::optional<QString> language);
    QCoro::Task<bool> speakWithCloud(quint64 request, TtsProvider provider, QString text);
    QCoro::Task<bool> speakWithSystem(quint64 request, QString text, std::optional<QString> language);
    QCoro::Task<void> waitForChunk(quint64 request);
    QCoro::Task<void> stopCurrentPlayback();
    SystemSpeechEngine* systemEngine();
    QString writeTemporaryFile(const QByteArray& audio) const;
    void deleteTemporaryFile();
    static void removeFile(const QString& path);
    void setSpeaking(bool speaking, bool publishAlways = false);
    void onPlayerState(bool playing, bool completed);
    // Kept as the latest request's failure when `request` still is the latest.
    void noteFailure(quint64 request, TtsError failure);
    bool isLatest(quint64 request) const { return !disposed_ && request == requests_; }

    std::shared_ptr<TtsSettings> settings_;
    TtsServiceOptions options_;
    std::unique_ptr<CloudSpeechSynthesizer> synthesizer_;
    std::unique_ptr<AudioPlayerPlatform> player_;
    std::unique_ptr<SystemSpeechEngine> engine_;
    std::optional<TtsProvider> provider_;
    QString providerKey_;
    bool speaking_ = false;
    bool playerPlaying_ = false;
    // Whether the player reported its state since it was told to play, and when that was.
    bool playerAnswered_ = true;
    std::chrono::steady_clock::time_point playStartedAt_;
    std::optional<std::chrono::milliseconds> loadedDuration_;
    std::optional<QString> tempFile_;
    std::optional<TtsError> lastFailure_;
    quint64 requests_ = 0;
    bool stopLongReading_ = false;
    bool disposed_ = false;
    // Coroutines that outlive the service look at this before touching it again.
    LifeGuard guard_;
};

}  // namespace quillora
