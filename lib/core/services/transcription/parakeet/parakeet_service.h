#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/parakeet/parakeet_endpoints.h"
#include "core/services/transcription/parakeet/parakeet_platform.h"
#include "core/services/transcription/parakeet/parakeet_progress.h"
#include "core/services/transcription/parakeet_transcriber.h"

namespace quillora {

// The on-device Parakeet engine: installs the recognition server program and the int8
// model below "parakeet" in the application-support folder, and transcribes a file by
// running one server process on a free loopback port for the length of the request.
class ParakeetService : public QObject, public ParakeetTranscriber {
    Q_OBJECT
public:
    struct Options {
        ParakeetPlatform platform = ParakeetPlatform::current();
        ParakeetEndpoints endpoints;
        QString rootDirectory;  // empty: "parakeet" in the application-support folder
        std::chrono::milliseconds startupTimeout{std::chrono::seconds(60)};
        std::chrono::milliseconds replyTimeout{std::chrono::seconds(300)};
    };

    ParakeetService();
    explicit ParakeetService(Options options, QObject* parent = nullptr);

    // The one instance of the process, created on first use.
    static ParakeetService& instance();

    // The settings' hosts and digest; they apply to the next installation.
    void setEndpoints(ParakeetEndpoints endpoints);

    // Created with their parents when asked for.
    QString rootDirectory() const;
    QString runtimeDirectory() const;
    QString modelDirectory() const;
    static const QStringList& modelFiles();

    // True when the server program and the four model files are in place; false on a
    // system the engine does not run on and on any failure while looking.
    bool isInstalled() const;
    // Downloads and unpacks what is missing, publishing each phase on `progress`.
    // Throws ParakeetException; a failure while unpacking is first published as `error`.
    // A call while another installation runs waits for it to end first, so two never
    // write the same files at once.
    QCoro::Task<void> install();

    // The longest recording, in seconds, the server takes unless told otherwise.
    static constexpr int kServerMaxUtteranceSeconds = 300;
    // The transcript of `audioPath` (possibly empty). Throws ParakeetException; the
    // server process and the converted WAV file are gone however it ends.
    QCoro::Task<QString> transcribe(QString audioPath) override;

    static QByteArray wavToFloat32BytesFromFile(const QString& path);
    static QByteArray buildWsMessage(const QByteArray& sampleBytes);
    static QString parseServerResponse(const QString& text);

signals:
    void progress(const quillora::ParakeetProgress& progress);
    // An installation ended, whichever way.
    void installSettled();

private:
    QCoro::Task<void> installOnce();
    void publish(ParakeetPhase phase, double fraction = 0.0);
    void publishFailure(std::exception_ptr failure);
    QString rootPath(const QString& name) const;
    QString runtimeDigest() const;
    QCoro::Task<void> unpack(const QString& archive, const QString& folder, const QString& expectedDigest);
    QString nextWavPath() const;

    Options options_;
    bool installing_ = false;
};

}  // namespace quillora
