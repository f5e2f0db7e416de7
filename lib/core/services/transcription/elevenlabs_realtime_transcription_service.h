#pragma once

#include "core/services/audio/realtime_transcription_session.h"
#include "core/services/transcription/elevenlabs_realtime_result.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace quillora {

class RealtimeWebSocket;

// The realtime speech-to-text session and the finished transcripts it leaves behind, by
// the audio path of their recording. The recorder streams into the same instance the
// transcription service reads from, so a dictation already transcribed while the user
// spoke is not uploaded a second time.
class ElevenLabsRealtimeTranscriptionService : public RealtimeTranscriptionSession {
    Q_OBJECT
public:
    using ApiKeySource = std::function<QCoro::Task<std::optional<QString>>()>;
    using Connector =
        std::function<QCoro::Task<std::unique_ptr<RealtimeWebSocket>>(QUrl url, QMap<QByteArray, QByteArray> headers)>;

    // Reads the key from the process-wide settings and connects over QWebSocket.
    explicit ElevenLabsRealtimeTranscriptionService(QObject* parent = nullptr);
    ElevenLabsRealtimeTranscriptionService(ApiKeySource apiKey, Connector connector, QObject* parent = nullptr);
    ~ElevenLabsRealtimeTranscriptionService() override;

    // The process-wide instance, for code that has no container at hand.
    static ElevenLabsRealtimeTranscriptionService& instance();

    // Removes and answers the result kept for exactly this path; nothing when there is none.
    std::optional<ElevenLabsRealtimeResult> claimResult(const QString& audioPath);
    // Keeps `result` under `audioPath`, replacing one kept there before.
    void storeResult(const QString& audioPath, const ElevenLabsRealtimeResult& result);

    // Scheme and host of the service ("wss://api.elevenlabs.io"); a gateway or a test peer elsewhere.
    void setBaseUrl(const QUrl& url) { _baseUrl = url; }
    // How long a start waits for the service to confirm and a finish for the last commit.
    void setTimeouts(int readyMs, int commitMs) {
        _readyTimeoutMs = readyMs;
        _commitTimeoutMs = commitMs;
    }
    // The connection address of a session in that language code.
    QUrl sessionUrl(const QString& languageCode) const;

    QCoro::Task<void> startSession(QString audioPath, QString language) override;
    void addAudio(const QByteArray& pcm) override;
    QCoro::Task<std::optional<QString>> finish() override;
    // As finish, with the language and duration the stored result carries.
    QCoro::Task<std::optional<ElevenLabsRealtimeResult>> finishSession();
    QCoro::Task<void> abort() override;
    ElevenLabsRealtimeState state() const override { return _state; }
    // Aborts and publishes no further state.
    QCoro::Task<void> dispose();

    // What the panel shows: the committed text and the pending one, the latter not repeated.
    QString displayTranscript() const;
    // The committed text after `text` was committed to `committed`.
    static QString mergeCommitted(const QString& committed, const QString& text);

Q_SIGNALS:
    void _readySettled();
    void _commitSettled();

private:
    void _handleMessage(const QString& text, int session);
    void _fail(const QString& message, int session);
    void _releaseWaiters(const QString& startError);
    void _publish(ElevenLabsRealtimeStatus status, const QString& transcript, std::optional<QString> error = {});
    void _closeSocket();
    void _clearTexts();

    ApiKeySource _apiKey;
    Connector _connect;
    QUrl _baseUrl{QStringLiteral("wss://api.elevenlabs.io")};
    int _readyTimeoutMs = 10'000;
    int _commitTimeoutMs = 4'000;

    QHash<QString, ElevenLabsRealtimeResult> _results;
    std::unique_ptr<RealtimeWebSocket> _socket;

    // Set while a start waits for the service's confirmation; the error when it failed instead.
    bool _readyPending = false;
    std::optional<QString> _readyError;
    bool _commitPending = false;

    QElapsedTimer _stopwatch;
    std::optional<QString> _audioPath;
    QString _languageCode = QStringLiteral("auto");
    QString _committedText;
    QString _partialText;
    QString _finalText;
    // Every start and abort moves it on; callbacks of an older session compare and do nothing.
    int _sessionNumber = 0;
    bool _disposed = false;
    ElevenLabsRealtimeState _state;
};

}  // namespace quillora
