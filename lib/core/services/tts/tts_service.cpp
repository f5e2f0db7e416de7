/*
 * Speaks text either as cloud audio played from a temporary file or through the system engine.
 * speak() and speakLong() both pass through speakRequest(), which takes a number from requests_,
 * lets getProvider() choose the engine and hands over to speakWithCloud() or speakWithSystem(). A
 * newer request or a stop raises requests_, and older coroutines compare their number after
 * waiting and give up. Signals from the player and the engine set speaking_, which is published
 * through speakingStream and also paces the chunks of a long reading.
 */
#include "core/services/tts/tts_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QCoroTimer>
#include <stdexcept>

#include "core/services/audio/audio_player_platform.h"
#include "core/services/audio/qt_audio_player_platform.h"
#include "core/utils/secret_redactor.h"
#include "core/services/tts/cloud_speech_synthesizer.h"
#include "core/services/tts/qt_system_speech_engine.h"
#include "core/services/tts/system_speech_engine.h"
#include "core/services/tts/tts_settings.h"
#include "core/services/tts/tts_text_chunker.h"
#include "core/utils/language_mapper.h"
#include "core/utils/logger.h"

namespace quillora {

// g++ 12 destroys the temporaries of a full expression that holds co_await twice:
// every coroutine is started in a statement of its own and awaited in the next.
// A coroutine that waited checks `life` before it touches the service again.

namespace {

const Logger kLog(QStringLiteral("TTS"));
// A cloud utterance is waited for this much longer than its audio lasts.
constexpr std::chrono::milliseconds kChunkTail(200);
// A player that never reports the playback it was told to start is not waited for longer.
constexpr std::chrono::seconds kPlayerAnswerWait(5);

QString textOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

// The stored key, or an empty text when none is stored or it cannot be read.
QCoro::Task<QString> keyOf(QCoro::Task<std::optional<QString>> reading) {
    // A failed read counts as no key, so getProvider() moves on to its next choice and speech
    // still works.
    try {
        const std::optional<QString> key = co_await reading;
        co_return key.value_or(QString());
    } catch (const std::exception& e) {
        kLog.warning(QStringLiteral(" TTS key unreadable: ") + textOf(e));
        co_return QString();
    }
}

}  // namespace

// The later initialisers read options_, not the moved-from parameter, so options_ must stay
// declared before synthesizer_ and player_ in the class.
TtsService::TtsService(std::shared_ptr<TtsSettings> settings, TtsServiceOptions options, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      options_(std::move(options)),
      synthesizer_(std::make_unique<CloudSpeechSynthesizer>(options_.endpoints)),
      player_(options_.player ? options_.player() : std::make_unique<QtAudioPlayerPlatform>()) {
    connect(player_.get(), &AudioPlayerPlatform::playerStateChanged, this,
            [this](bool playing, bool completed) { onPlayerState(playing, completed); });
    // The player reports the length when it knows it; until then loadedDuration_ is empty and
    // waitForChunk() goes by the speaking state.
    connect(player_.get(), &AudioPlayerPlatform::durationChanged, this,
            [this](std::chrono::milliseconds duration) { loadedDuration_ = duration; });
}

TtsService::~TtsService() {
    // Ended first, because dispose() may resume waiting coroutines, and they must find their token
    // dead before they touch the service.
    guard_.end();
    dispose();
}

// ---- engine choice ----

QCoro::Task<TtsProvider> TtsService::getProvider() {
    if (provider_) co_return *provider_;
    const LifeToken life = guard_.token();
    auto reading = settings_->getTtsProvider();
    const QString preference = co_await reading;
    // With the service gone this value means nothing; the caller checks its own token before using
    // it.
    if (!life) co_return TtsProvider::none;

    std::optional<TtsProvider> choice;
    QString key;
    if (preference == QLatin1String("system")) {
        choice = TtsProvider::system;
        kLog.debug(QStringLiteral(" TTS provider: system / on-device (user preference)"));
    } else if (preference == QLatin1String("elevenlabs") || preference == QLatin1String("openai")) {
        const bool eleven = preference == QLatin1String("elevenlabs");
        auto readingKey = keyOf(eleven ? settings_->getElevenLabsApiKey() : settings_->getOpenAIApiKey());
        key = co_await readingKey;
        if (!life) co_return TtsProvider::none;
        if (!key.isEmpty()) {
            choice = eleven ? TtsProvider::elevenlabs : TtsProvider::openai;
            kLog.debug(eleven ? QStringLiteral(" TTS provider: ElevenLabs (user preference)")
                              : QStringLiteral(" TTS provider: OpenAI (user preference)"));
        }
    }
    // Reached without a usable preference, also when the preferred provider has no key. With
    // "openai" preferred but only an ElevenLabs key stored, the choice is ElevenLabs; with neither
    // key it is the system engine.
    if (!choice) {
        auto readingEleven = keyOf(settings_->getElevenLabsApiKey());
        key = co_await readingEleven;
        if (!life) co_return TtsProvider::none;
        if (!key.isEmpty()) {
            choice = TtsProvider::elevenlabs;
            kLog.debug(QStringLiteral(" TTS provider: ElevenLabs"));
        } else {
            auto readingOpenAI = keyOf(settings_->getOpenAIApiKey());
            key = co_await readingOpenAI;
            if (!life) co_return TtsProvider::none;
            if (!key.isEmpty()) {
                choice = TtsProvider::openai;
                kLog.debug(QStringLiteral(" TTS provider: OpenAI"));
            } else {
                choice = TtsProvider::system;
                kLog.debug(QStringLiteral(" TTS provider: system / on-device (no cloud key)"));
            }
        }
    }
    // A newer decision (after a cache reset) wins over this one.
    if (!provider_) {
        provider_ = *choice;
        // Stored together with the provider, so speakWithCloud() sends the key that belongs to the
        // choice.
        providerKey_ = isCloudTtsProvider(*choice) ? key : QString();
    }
    // The stored value is returned, not the local choice, so calls that overlapped agree on one
    // provider.
    const TtsProvider chosen = *provider_;
    co_return chosen;
}

// Needed after a preference or key has changed: until then getProvider() keeps answering with its
// earlier decision.
void TtsService::clearProviderCache() {
    provider_.reset();
    providerKey_.clear();
}

// ---- speaking ----

QCoro::Task<bool> TtsService::speak(QString text, std::optional<QString> language) {
    auto requesting = speakRequest(std::move(text), std::move(language));
    const Attempt attempt = co_await requesting;
    co_return attempt.started;
}

QCoro::Task<TtsService::Attempt> TtsService::speakRequest(QString text, std::optional<QString> language) {
    // Blank text takes no new number, so it neither interrupts what is being spoken nor looks like
    // an overtaking request to speakLong().
    if (disposed_ || text.trimmed().isEmpty()) co_return Attempt{false, requests_};
    // Taken before the first wait, so an older request is overtaken at once and not only when this
    // one is ready to speak.
    const quint64 request = ++requests_;
    lastFailure_.reset();
    const LifeToken life = guard_.token();
    auto choosing = getProvider();
    const TtsProvider provider = co_await choosing;
    if (!life || !isLatest(request)) co_return Attempt{false, request};

    if (isCloudTtsProvider(provider)) {
        auto speaking = speakWithCloud(request, provider, std::move(text));
        const bool started = co_await speaking;
        co_return Attempt{started, request};
    }
    auto stopping = stopCurrentPlayback();
    co_await stopping;
    if (!life || !isLatest(request)) co_return Attempt{false, request};
    auto speaking = speakWithSystem(request, std::move(text), std::move(language));
    const bool started = co_await speaking;
    co_return Attempt{started, request};
}

QCoro::Task<bool> TtsService::speakWithCloud(quint64 request, TtsProvider provider, QString text) {
    const LifeToken life = guard_.token();
    // A copy, because clearProviderCache() may empty the member during the waits below, and the
    // handler needs the same key for redaction.
    const QString key = providerKey_;
    // Declared outside the try block so that the handler can delete a file that was written but
    // not played.
    std::optional<QString> written;
    try {
        auto stopping = stopCurrentPlayback();
        co_await stopping;
        if (!life || !isLatest(request)) co_return false;

        auto readingVoice = settings_->getTtsVoiceId();
        const std::optional<QString> storedVoice = co_await readingVoice;
        if (!life || !isLatest(request)) co_return false;
        const bool eleven = provider == TtsProvider::elevenlabs;
        QString voice = storedVoice.value_or(QString());
        // An empty stored voice is treated like a missing one.
        if (voice.isEmpty()) voice = eleven ? defaultElevenLabsVoice : defaultOpenAIVoice;
        QString modelId;
        if (eleven) {
            auto readingModel = settings_->getTtsModelId();
            modelId = co_await readingModel;
            if (!life || !isLatest(request)) co_return false;
        }

        auto synthesizing = synthesizer_->synthesize(SpeechRequest{provider, key, voice, modelId, text});
        const std::optional<QByteArray> audio = co_await synthesizing;
        if (!life) co_return false;
        // Covers both a refused request, which gives no value, and a 200 reply with an empty body.
        if (!audio || audio->isEmpty()) {
            kLog.warning(QStringLiteral(" TTS returned empty audio"));
            noteFailure(request, TtsError(TtsFailureCause::noSpeech, QStringLiteral("No audio"), ttsProviderName(provider)));
            co_return false;
        }
        if (!isLatest(request)) co_return false;

        written = writeTemporaryFile(*audio);
        // Recorded before loading, so a stop during the load can find the file and delete it.
        tempFile_ = written;
        // Cleared before the load, which may report the new length while it runs; clearing it
        // afterwards would throw that length away.
        loadedDuration_.reset();
        auto loading = player_->load(*written);
        co_await loading;
        if (!life) {
            // removeFile() uses no member state, so the file can still be cleaned up after the
            // service has gone.
            removeFile(*written);
            co_return false;
        }
        if (!isLatest(request)) {
            // A newer request may have put its own file here during the load; only this request's
            // entry is cleared.
            if (tempFile_ == written) tempFile_.reset();
            removeFile(*written);
            co_return false;
        }
        // Both values are set before play(), since the player may answer within the call and a
        // later reset would wipe out that answer.
        playerAnswered_ = false;
        playStartedAt_ = std::chrono::steady_clock::now();
        auto playing = player_->play();
        co_await playing;
        if (!life) co_return false;
        kLog.debug(QStringLiteral(" TTS playback started (%1 bytes)").arg(audio->size()));
        co_return true;
    } catch (const std::exception& e) {
        if (!life) co_return false;
        kLog.error(QStringLiteral(" TTS error: ") + SecretRedactor::redact(textOf(e), {key}));
        // A TtsError keeps its cause and provider for the message on screen; anything else is
        // reduced to a general playback failure.
        const auto* known = dynamic_cast<const TtsError*>(&e);
        noteFailure(request, known ? *known : TtsError(TtsFailureCause::other, QStringLiteral("Playback failed")));
        if (written) {
            if (tempFile_ == written) tempFile_.reset();
            removeFile(*written);
        }
    }
    co_return false;
}

QCoro::Task<bool> TtsService::speakWithSystem(quint64 request, QString text, std::optional<QString> language) {
    const LifeToken life = guard_.token();
    loadedDuration_.reset();
    // No player takes part here, so waitForChunk() must not wait for one. The length of an earlier
    // cloud clip is dropped above for the same reason.
    playerAnswered_ = true;
    try {
        SystemSpeechEngine* engine = systemEngine();
        auto stopping = engine->stop();
        co_await stopping;
        if (!life || !isLatest(request)) co_return false;
        if (language && !language->isEmpty() && *language != QLatin1String("auto")) {
            // The engine expects a hyphen, so a locale such as "sk_SK" is passed as "sk-SK".
            const QString tag = LanguageMapper::toLocaleId(LanguageMapper::toIso1(*language)).replace(QLatin1Char('_'), QLatin1Char('-'));
            try {
                auto checking = engine->isLanguageAvailable(tag);
                const bool available = co_await checking;
                if (!life || !isLatest(request)) co_return false;
                if (available) {
                    auto selecting = engine->setLanguage(tag);
                    co_await selecting;
                }
            } catch (const std::exception& e) {
                // A language that cannot be set is not fatal: the text is then spoken in whatever
                // language the engine has.
                if (!life) co_return false;
                kLog.debug(QStringLiteral(" System TTS language ") + tag + QStringLiteral(" unavailable: ") + textOf(e));
            }
            if (!life || !isLatest(request)) co_return false;
        }
        // The answer therefore comes when the utterance has ended, whereas speakWithCloud()
        // returns as soon as playback has been started.
        engine->setAwaitSpeakCompletion(true);
        auto speaking = engine->speak(text);
        const int answer = co_await speaking;
        if (!life) co_return false;
        if (answer != 1) noteFailure(request, TtsError(TtsFailureCause::engineFailed, QStringLiteral("Never started")));
        co_return answer == 1;
    } catch (const std::exception& e) {
        if (!life) co_return false;
        kLog.error(QStringLiteral(" System TTS failed: ") + textOf(e));
        const auto* known = dynamic_cast<const TtsError*>(&e);
        noteFailure(request, known ? *known : TtsError(TtsFailureCause::engineFailed, textOf(e)));
    }
    co_return false;
}

// The engine is made on first use, so cloud speech works without one. If the factory returns null,
// engine_ stays empty and the next call tries again.
SystemSpeechEngine* TtsService::systemEngine() {
    if (engine_) return engine_.get();
    engine_ = options_.systemEngine ? options_.systemEngine() : std::make_unique<QtSystemSpeechEngine>();
    if (!engine_) throw TtsError(TtsFailureCause::engineMissing, QStringLiteral("No system speech engine is available"));
    connect(engine_.get(), &SystemSpeechEngine::started, this, [this] { setSpeaking(true); });
    connect(engine_.get(), &SystemSpeechEngine::completed, this, [this] { setSpeaking(false); });
    connect(engine_.get(), &SystemSpeechEngine::cancelled, this, [this] { setSpeaking(false); });
    connect(engine_.get(), &SystemSpeechEngine::errorOccurred, this, [this](const QString& message) {
        kLog.error(QStringLiteral(" System TTS error: ") + message);
        setSpeaking(false);
        if (disposed_) return;
        // The signal carries no request number, so the failure is put down to the latest request.
        // It is stored before speechFailed goes out, so listeners can already read it.
        noteFailure(requests_, TtsError(TtsFailureCause::engineFailed, message));
        Q_EMIT speechFailed();
    });
    return engine_.get();
}

// ---- long texts ----

QCoro::Task<bool> TtsService::speakLong(QString text) {
    const LifeToken life = guard_.token();
    // Clears the mark of an earlier stop, which would otherwise end this reading before its first
    // chunk.
    stopLongReading_ = false;
    if (text.size() < longTextThreshold) {
        auto speaking = speak(std::move(text));
        co_return co_await speaking;
    }
    const QStringList chunks = TtsTextChunker::split(text);
    kLog.debug(QStringLiteral(" speakLong: %1 chunks from %2 chars").arg(chunks.size()).arg(text.size()));
    bool anyStarted = false;
    for (const QString& chunk : chunks) {
        if (stopLongReading_) break;
        auto speaking = speakRequest(chunk, std::nullopt);
        const Attempt attempt = co_await speaking;
        if (!life) co_return anyStarted || attempt.started;
        // A stop or a newer request has taken over: the reading ends with it.
        const bool overtaken = requests_ != attempt.request;
        // A chunk that failed by itself is skipped and the reading goes on; only a newer request,
        // a stop or disposal ends it. Five chunks with a failed second one still give true.
        if (!attempt.started) {
            if (overtaken || disposed_) break;
            continue;
        }
        anyStarted = true;
        auto waiting = waitForChunk(attempt.request);
        co_await waiting;
        if (!life || requests_ != attempt.request) break;
    }
    co_return anyStarted;
}

QCoro::Task<void> TtsService::waitForChunk(quint64 request) {
    const LifeToken life = guard_.token();
    const auto spokenAt = std::chrono::steady_clock::now();
    // This reads the service, so the loop must leave on a dead token before calling it again.
    const auto stillMine = [this, request] { return !stopLongReading_ && requests_ == request; };
    while (stillMine()) {
        if (loadedDuration_) {
            // A clip of 4 s is waited for until 4.2 s after this wait began. Without a length the
            // other branch watches speaking_ instead.
            if (std::chrono::steady_clock::now() >= spokenAt + *loadedDuration_ + kChunkTail) co_return;
        } else {
            // Until the player has answered the play request, not speaking means "not yet".
            const bool waitingForPlayer =
                !playerAnswered_ && std::chrono::steady_clock::now() < playStartedAt_ + kPlayerAnswerWait;
            if (!speaking_ && !waitingForPlayer) co_return;
        }
        // Sleeping in short steps lets the loop notice a stop, a newer request or a length that
        // arrives late.
        auto sleeping = QCoro::sleepFor(options_.pollInterval);
        co_await sleeping;
        if (!life) co_return;
    }
}

// ---- stopping and clean-up ----

QCoro::Task<void> TtsService::stopSpeaking() {
    // Both marks are needed: the number makes a request in flight give up, and the flag ends a
    // long reading between its chunks.
    ++requests_;
    stopLongReading_ = true;
    auto stopping = stopCurrentPlayback();
    co_await stopping;
}

QCoro::Task<void> TtsService::stopCurrentPlayback() {
    const LifeToken life = guard_.token();
    try {
        // Player and engine are both looked at, because the previous request may have used another
        // provider than the next one.
        if (player_ && playerPlaying_) {
            auto stopping = player_->stop();
            co_await stopping;
            if (!life) co_return;
        }
        if (engine_) {
            auto stopping = engine_->stop();
            co_await stopping;
            if (!life) co_return;
        }
    } catch (const std::exception& e) {
        if (!life) co_return;
        kLog.debug(QStringLiteral(" Error stopping TTS: ") + textOf(e));
    }
    // Published even when nothing changed, so listeners get a false after every stop that reaches
    // this point, also one that failed with an exception.
    setSpeaking(false, true);
    deleteTemporaryFile();
}

void TtsService::onPlayerState(bool playing, bool completed) {
    playerPlaying_ = playing;
    playerAnswered_ = true;
    // Completion wins over a playing flag sent with it. A pause also clears the speaking state,
    // but leaves the file so that playback can go on.
    setSpeaking(playing && !completed);
    if (completed) deleteTemporaryFile();
}

void TtsService::setSpeaking(bool speaking, bool publishAlways) {
    if (disposed_) return;
    const bool changed = speaking != speaking_;
    // Updated before the signal, so a listener that asks back sees the new state.
    speaking_ = speaking;
    if (changed || publishAlways) Q_EMIT speakingStream(speaking);
}

void TtsService::noteFailure(quint64 request, TtsError failure) {
    // A late failure of an overtaken request is dropped and cannot pass for the newer one's.
    if (isLatest(request)) lastFailure_ = std::move(failure);
}

QString TtsService::writeTemporaryFile(const QByteArray& audio) const {
    const QString folder = options_.temporaryDirectory.isEmpty() ? QDir::tempPath() : options_.temporaryDirectory;
    const QString path = folder + QStringLiteral("/quillora_tts_") +
                         QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".mp3");
    QFile file(path);
    // Writes are buffered, so a full disk may show only at the flush; without that test a cut-off
    // file could reach the player.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(audio) != audio.size() || !file.flush()) {
        // Read before close() and remove(), which reset the file's error.
        const QString reason = file.errorString();
        file.close();
        file.remove();
        throw TtsError(TtsFailureCause::notSaved, QStringLiteral("Cannot write the speech audio to %1: %2").arg(path, reason));
    }
    return path;
}

void TtsService::deleteTemporaryFile() {
    // The member is cleared before the file is removed, so a second call finds nothing to do.
    const std::optional<QString> path = tempFile_;
    tempFile_.reset();
    if (path) removeFile(*path);
}

void TtsService::removeFile(const QString& path) {
    QFile file(path);
    // A file that is already gone is no failure, and one that cannot be removed is only logged.
    if (file.exists() && !file.remove())
        kLog.debug(QStringLiteral(" Failed to delete temp TTS file: ") + path + QStringLiteral(" (") + file.errorString() + ')');
}

void TtsService::dispose() {
    // The destructor calls this again after an explicit dispose(), and the second call must do
    // nothing.
    if (disposed_) return;
    // Set before anything is stopped: from here on setSpeaking() publishes nothing and
    // speakRequest() turns new text away.
    disposed_ = true;
    ++requests_;
    stopLongReading_ = true;
    // Requests waiting on the network resume here, see that they were overtaken and give up.
    synthesizer_->close();
    if (player_) {
        // Disconnected before stopping, so the player's last state change does not come back into
        // the service.
        player_->disconnect(this);
        // The task is not awaited: it runs at once up to its first wait, and dropping the handle
        // does not cancel the rest.
        auto stopping = player_->stop();
        Q_UNUSED(stopping);
        // A load may still be awaited inside the player: it goes once the loop is free.
        player_.release()->deleteLater();
    }
    if (engine_) {
        engine_->disconnect(this);
        auto stopping = engine_->stop();
        Q_UNUSED(stopping);
    }
    // Comes after the player was told to stop, so the file is not removed while it is still being
    // played on request.
    deleteTemporaryFile();
}

}  // namespace quillora
