/*
 * Runs one live dictation at a time over a web socket and keeps each finished transcript under its
 * audio path until it is claimed. startSession connects and waits for the service's confirmation,
 * addAudio sends chunks, _handleMessage collects the answers, and finishSession asks for a last
 * commit and stores the text. Sessions are numbered: callbacks and resumed coroutines compare
 * their number with _sessionNumber and leave the state alone once it has moved on. Each of the two
 * waits pairs a pending flag with a signal, and the flag is cleared before the signal goes out.
 */
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <chrono>
#include <stdexcept>

#include "core/services/audio/io_realtime_web_socket.h"
#include "core/services/audio/realtime_web_socket.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/speech_to_text_endpoints.h"
#include "core/services/transcription/speech_to_text_language.h"
#include "core/utils/logger.h"
#include "core/utils/signal_wait.h"

namespace quillora {

namespace {

const Logger logger(QStringLiteral("STT-REALTIME"));
const QString superseded = QStringLiteral("Realtime session was superseded");

QString compactJson(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

// Supplies the application's own key setting and web socket; the other constructor accepts any key
// source and connector, so a session can run without either.
ElevenLabsRealtimeTranscriptionService::ElevenLabsRealtimeTranscriptionService(QObject* parent)
    : ElevenLabsRealtimeTranscriptionService(
          [] { return SettingsService::instance().getElevenLabsApiKey(); },
          [](QUrl url, QMap<QByteArray, QByteArray> headers) {
              return IoRealtimeWebSocket::open(std::move(url), std::move(headers));
          },
          parent) {}

ElevenLabsRealtimeTranscriptionService::ElevenLabsRealtimeTranscriptionService(ApiKeySource apiKey, Connector connector,
                                                                               QObject* parent)
    : RealtimeTranscriptionSession(parent), _apiKey(std::move(apiKey)), _connect(std::move(connector)) {}

ElevenLabsRealtimeTranscriptionService::~ElevenLabsRealtimeTranscriptionService() {
    // Set before closing, so that no state change is emitted from an object that is being
    // destroyed.
    _disposed = true;
    _closeSocket();
}

ElevenLabsRealtimeTranscriptionService& ElevenLabsRealtimeTranscriptionService::instance() {
    // Never destroyed: it must outlive every service that may still claim from it at exit.
    static auto* service = new ElevenLabsRealtimeTranscriptionService();
    return *service;
}

std::optional<ElevenLabsRealtimeResult> ElevenLabsRealtimeTranscriptionService::claimResult(const QString& audioPath) {
    const auto it = _results.find(audioPath);
    if (it == _results.end()) return std::nullopt;
    // Copied before the erase, which invalidates the iterator. Removing the entry means each
    // result can be claimed once.
    ElevenLabsRealtimeResult result = it.value();
    _results.erase(it);
    return result;
}

void ElevenLabsRealtimeTranscriptionService::storeResult(const QString& audioPath, const ElevenLabsRealtimeResult& result) {
    // A later result for the same path replaces the earlier one.
    _results.insert(audioPath, result);
}

QUrl ElevenLabsRealtimeTranscriptionService::sessionUrl(const QString& languageCode) const {
    QUrl url = SpeechToTextEndpoints::join(_baseUrl, QStringLiteral("/v1/speech-to-text/realtime"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("model_id"), QStringLiteral("scribe_v2_realtime"));
    // The format is fixed for the session, and addAudio forwards bytes without converting them, so
    // its callers must deliver audio in this form.
    query.addQueryItem(QStringLiteral("audio_format"), QStringLiteral("pcm_16000"));
    query.addQueryItem(QStringLiteral("commit_strategy"), QStringLiteral("vad"));
    query.addQueryItem(QStringLiteral("vad_silence_threshold_secs"), QStringLiteral("1.0"));
    // An empty code and "auto" both leave the language out of the address.
    if (!languageCode.isEmpty() && languageCode != QLatin1String("auto"))
        query.addQueryItem(QStringLiteral("language_code"), languageCode);
    url.setQuery(query);
    return url;
}

QCoro::Task<void> ElevenLabsRealtimeTranscriptionService::startSession(QString audioPath, QString language) {
    // Ends any earlier session first: its socket is closed and its waiters are released before new
    // state is set up.
    co_await abort();
    const std::optional<QString> key = co_await _apiKey();
    // Thrown outside the try below, so a missing key leaves the state at idle instead of
    // publishing a failure.
    if (!key || key->trimmed().isEmpty()) throw std::logic_error("ElevenLabs API key is not configured");

    // Taken after the key has been awaited. If two starts overlap, the one that gets here last
    // holds the current number and the other gives up at its next check.
    const int session = ++_sessionNumber;
    _audioPath = audioPath;
    _languageCode = SpeechToTextLanguage::elevenLabsField(language).value_or(language);
    _clearTexts();
    _stopwatch.start();
    // Set before connecting, so that a confirmation or a failure arriving early finds a pending
    // start to settle.
    _readyPending = true;
    _readyError.reset();
    _publish(ElevenLabsRealtimeStatus::connecting, QString());

    QString failure;
    try {
        // Built outside the co_await: g++ 12 cannot keep a literal alive across a suspension.
        QMap<QByteArray, QByteArray> headers;
        headers.insert(QByteArray("xi-api-key"), key->toUtf8());
        std::unique_ptr<RealtimeWebSocket> opened = co_await _connect(sessionUrl(_languageCode), headers);
        if (!opened) throw std::runtime_error("no connection");
        // Another session may have begun while this one was connecting. The new socket is still a
        // local here, so it can be closed without disturbing the one now in _socket.
        if (session != _sessionNumber) {
            opened->close();
            throw std::runtime_error(superseded.toStdString());
        }
        _socket = std::move(opened);
        RealtimeWebSocket* socket = _socket.get();
        // Each handler carries its session number, so a late message or error from an earlier
        // socket is ignored.
        connect(socket, &RealtimeWebSocket::textReceived, this,
                [this, session](const QString& text) { _handleMessage(text, session); });
        connect(socket, &RealtimeWebSocket::binaryReceived, this, [this, session](const QByteArray&) {
            if (session == _sessionNumber)
                logger.debug(QString::fromLatin1("Ignoring malformed realtime message: not a text frame"));
        });
        connect(socket, &RealtimeWebSocket::failed, this, [this, session](const QString& error) {
            _fail(QString::fromLatin1("WebSocket error: ") + error, session);
        });
        connect(socket, &RealtimeWebSocket::closedByPeer, this, [this, session] {
            using S = ElevenLabsRealtimeStatus;
            // A close after completion or failure is expected and must not turn the result into an
            // error.
            if (_state.status == S::connecting || _state.status == S::streaming || _state.status == S::finalizing)
                _fail(QString::fromLatin1("Realtime connection closed unexpectedly"), session);
        });

        // Delivery starts only once the handlers are connected; otherwise the first message, which
        // may be the confirmation, could be lost.
        socket->startDelivery();
        // If the start has been settled already, its signal is over and waiting for it would only
        // run into the timeout.
        if (_readyPending) {
            const auto settled = co_await SignalWait(this, &ElevenLabsRealtimeTranscriptionService::_readySettled,
                                                std::chrono::milliseconds(_readyTimeoutMs));
            if (session != _sessionNumber) throw std::runtime_error(superseded.toStdString());
            // A timeout counts only while the flag is still set; an answer that came in at the
            // last moment clears it and is accepted.
            if (!settled && _readyPending)
                throw std::runtime_error("the service did not confirm the session in time");
        }
        if (session != _sessionNumber) throw std::runtime_error(superseded.toStdString());
        // Set by _releaseWaiters when the session failed during the wait. Throwing it here leads
        // into the catch below, like any other failed start.
        if (_readyError) throw std::runtime_error(_readyError->toStdString());
        _readyPending = false;
        // From this status on addAudio accepts chunks.
        _publish(ElevenLabsRealtimeStatus::streaming, QString());
        co_return;
    } catch (const std::exception& error) {
        failure = QString::fromStdString(error.what());
    }

    // A start that lost the race to a newer session leaves that session's state and socket alone.
    if (session == _sessionNumber) {
        _readyPending = false;
        // When _fail has already published a more exact reason, that message is kept.
        if (_state.status != ElevenLabsRealtimeStatus::failed)
            _publish(ElevenLabsRealtimeStatus::failed, QString(),
                     QString::fromLatin1("Could not start realtime transcription: ") + failure);
        _closeSocket();
    }
    // The caller gets an exception in either case, also when a newer session took over.
    throw std::runtime_error(failure.toStdString());
}

void ElevenLabsRealtimeTranscriptionService::addAudio(const QByteArray& pcm) {
    // Chunks that arrive before streaming or after finalizing has begun are dropped, not queued.
    if (_state.status != ElevenLabsRealtimeStatus::streaming || pcm.isEmpty() || !_socket) return;
    try {
        // Audio travels as base64 inside a JSON text message, which adds about a third: 3200 bytes
        // become 4268 characters.
        _socket->add(compactJson({{QStringLiteral("message_type"), QStringLiteral("input_audio_chunk")},
                                  {QStringLiteral("audio_base_64"), QString::fromLatin1(pcm.toBase64())}}));
    } catch (const std::exception& error) {
        _fail(QStringLiteral("Could not send audio: ") + QString::fromStdString(error.what()), _sessionNumber);
    }
}

QCoro::Task<std::optional<QString>> ElevenLabsRealtimeTranscriptionService::finish() {
    const auto result = co_await finishSession();
    if (!result) co_return std::nullopt;
    co_return result->text;
}

QCoro::Task<std::optional<ElevenLabsRealtimeResult>> ElevenLabsRealtimeTranscriptionService::finishSession() {
    using S = ElevenLabsRealtimeStatus;
    // No path means that no session was started, or that it was aborted or already completed.
    if (!_audioPath) {
        _closeSocket();
        co_return std::nullopt;
    }
    const int session = _sessionNumber;
    if (_state.status == S::streaming || _state.status == S::finalizing) {
        // Leaving the streaming status stops addAudio, so no chunk can follow the final commit.
        _publish(S::finalizing, displayTranscript());
        // Must be set before sending, so that the answer finds a pending finish to settle.
        _commitPending = true;
        try {
            if (_socket)
                _socket->add(compactJson({{QString::fromLatin1("message_type"), QString::fromLatin1("input_audio_chunk")},
                                          {QString::fromLatin1("audio_base_64"), QString()},
                                          {QString::fromLatin1("commit"), true}}));
        } catch (const std::exception& error) {
            logger.debug(QString::fromLatin1("Could not send the final commit: ") + QString::fromStdString(error.what()));
        }
        // Without an answer in time the text collected so far is the result.
        if (_commitPending)
            co_await SignalWait(this, &ElevenLabsRealtimeTranscriptionService::_commitSettled,
                           std::chrono::milliseconds(_commitTimeoutMs));
        // An abort or a new start during the wait owns the state now; storing or publishing here
        // would mix the two sessions.
        if (session != _sessionNumber) co_return std::nullopt;
        _commitPending = false;

        const qint64 elapsed = _stopwatch.elapsed();
        // Includes partial text that was never committed, so the last words still count when the
        // commit goes unanswered.
        const QString text = displayTranscript().trimmed();
        if (!text.isEmpty()) {
            const ElevenLabsRealtimeResult result{text, _languageCode.isEmpty() ? QString::fromLatin1("auto") : _languageCode,
                                                  elapsed};
            // Stored before completion is published, so a listener that reacts to the new state
            // can claim it at once.
            storeResult(*_audioPath, result);
            _publish(S::completed, text);
            _closeSocket();
            _audioPath.reset();
            co_return result;
        }
        _fail(QString::fromLatin1("Realtime transcription returned no text"), session);
    }
    _closeSocket();
    co_return std::nullopt;
}

QCoro::Task<void> ElevenLabsRealtimeTranscriptionService::abort() {
    // Raised first, so that whatever the following steps trigger already counts as belonging to an
    // old session.
    ++_sessionNumber;
    _closeSocket();
    _audioPath.reset();
    _clearTexts();
    // Waiters of the old session stop at once; they see the new number and give up.
    _releaseWaiters(superseded);
    _publish(ElevenLabsRealtimeStatus::idle, QString());
    co_return;
}

QCoro::Task<void> ElevenLabsRealtimeTranscriptionService::dispose() {
    // The abort runs before the flag is set, so listeners still receive the final idle state;
    // later changes are no longer emitted.
    co_await abort();
    _disposed = true;
}

QString ElevenLabsRealtimeTranscriptionService::displayTranscript() const {
    const QString committed = _committedText.trimmed();
    const QString pending = (_partialText.isEmpty() ? _finalText : _partialText).trimmed();
    if (committed.isEmpty()) return pending;
    // Joins settled and running text: "Good morning" and "how are" show as "Good morning how are".
    // Pending text that the committed text already ends with is not shown a second time.
    if (!pending.isEmpty() && !committed.endsWith(pending)) return committed + QLatin1Char(' ') + pending;
    return committed;
}

// With "Hello there" committed, "how are you" is appended, "Hello there how are you" replaces it,
// and "there" changes nothing because the text already ends with it.
QString ElevenLabsRealtimeTranscriptionService::mergeCommitted(const QString& committed, const QString& text) {
    const QString piece = text.trimmed();
    if (piece.isEmpty() || committed.endsWith(piece)) return committed;
    // A service that repeats everything so far replaces the text; one that sends pieces gets them joined.
    if (!committed.isEmpty() && !piece.startsWith(committed)) return (committed + QLatin1Char(' ') + piece).trimmed();
    return piece;
}

void ElevenLabsRealtimeTranscriptionService::_handleMessage(const QString& text, int session) {
    if (session != _sessionNumber) return;
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        const QString reason =
            parseError.error != QJsonParseError::NoError ? parseError.errorString() : QStringLiteral("not an object");
        // An unreadable message is logged and skipped; it does not end the session.
        logger.debug(QStringLiteral("Ignoring malformed realtime message: ") + reason);
        return;
    }
    const QJsonObject message = document.object();
    const QString type = message.value(QStringLiteral("message_type")).toString();
    const QString body = message.value(QStringLiteral("text")).toString();
    // Keeps the current status, and for a failed session its error too, so that late text does not
    // wipe the reason from the panel.
    const auto republish = [this] {
        _publish(_state.status, displayTranscript(),
                 _state.status == ElevenLabsRealtimeStatus::failed ? _state.error : std::nullopt);
    };

    if (type == QLatin1String("session_started")) {
        if (_readyPending) {
            _readyPending = false;
            Q_EMIT _readySettled();
        }
    } else if (type == QLatin1String("partial_transcript")) {
        // Each partial replaces the one before it and is not appended.
        _partialText = body;
        republish();
    } else if (type == QLatin1String("final_transcript") || type == QLatin1String("final_transcript_with_timestamps")) {
        _finalText = body;
        // displayTranscript prefers the partial text, so a leftover one would hide the final text.
        _partialText.clear();
        republish();
    } else if (type == QLatin1String("committed_transcript") ||
               type == QLatin1String("committed_transcript_with_timestamps")) {
        // Merged before the signal below, so that finishSession reads the text with this commit
        // included. The partial and final texts are cleared because the commit takes their place.
        _committedText = mergeCommitted(_committedText, body);
        _partialText.clear();
        _finalText.clear();
        republish();
        if (_commitPending) {
            _commitPending = false;
            Q_EMIT _commitSettled();
        }
    } else if (type.contains(QLatin1String("error")) || message.contains(QStringLiteral("error"))) {
        const QJsonValue error = message.value(QStringLiteral("error"));
        // An error member that is empty or not text gives the general message instead.
        _fail(error.isString() && !error.toString().isEmpty() ? error.toString()
                                                              : QStringLiteral("ElevenLabs realtime error"),
              session);
    }
}

void ElevenLabsRealtimeTranscriptionService::_fail(const QString& message, int session) {
    if (session != _sessionNumber) return;
    logger.debug(message);
    // Does not close the socket; that is left to startSession, finishSession and abort. Releasing
    // the waiters lets a pending start or finish go on at once instead of running into its
    // timeout.
    _releaseWaiters(message);
    _publish(ElevenLabsRealtimeStatus::failed, displayTranscript(), message);
}

void ElevenLabsRealtimeTranscriptionService::_releaseWaiters(const QString& startError) {
    // A pending start fails with `startError`; a pending finish stops waiting and keeps what it has.
    if (_readyPending) {
        // Cleared before the signal, so a further release does not settle the same wait twice.
        _readyPending = false;
        _readyError = startError;
        Q_EMIT _readySettled();
    }
    if (_commitPending) {
        _commitPending = false;
        Q_EMIT _commitSettled();
    }
}

void ElevenLabsRealtimeTranscriptionService::_publish(ElevenLabsRealtimeStatus status, const QString& transcript,
                                                      std::optional<QString> error) {
    // Replaces the whole state, so an error survives only if it is passed in again. The state is
    // updated even after disposal; only the signal is held back.
    _state = ElevenLabsRealtimeState{status, transcript, std::move(error)};
    if (!_disposed) Q_EMIT stateChanged(_state);
}

void ElevenLabsRealtimeTranscriptionService::_closeSocket() {
    // Moved out first, so that a nested call during close finds no socket and returns.
    std::unique_ptr<RealtimeWebSocket> socket = std::move(_socket);
    if (!socket) return;
    // Disconnected before closing, so that our own close is not reported as an unexpected one.
    socket->disconnect(this);
    try {
        socket->close();
    } catch (...) {
        // The connection is being dropped either way.
    }
    // The socket may be in the middle of emitting the signal that brought us here.
    socket.release()->deleteLater();
}

void ElevenLabsRealtimeTranscriptionService::_clearTexts() {
    _committedText.clear();
    _partialText.clear();
    _finalText.clear();
}

}  // namespace quillora
