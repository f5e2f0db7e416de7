/*
 * Installs a local speech recognition server with its model and runs it for transcriptions. An
 * installation downloads two archives, stages them on worker threads and moves them below the root
 * folder, reporting each phase through the progress signal. A transcription converts the audio to
 * WAV, packs the samples into one message, starts a server of its own on a free port, sends the
 * message and parses the reply. It needs a finished installation, which is judged by the files on
 * disk, not by a flag.
 */
#include "core/services/transcription/parakeet/parakeet_service.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QtConcurrent>
#include <atomic>
#include <exception>
#include <qcoro/qcorofuture.h>

#include "core/services/audio/audio_converter_service.h"
#include "core/services/transcription/parakeet/parakeet_archive_download.h"
#include "core/services/transcription/parakeet/parakeet_install_steps.h"
#include "core/services/transcription/parakeet/parakeet_server_process.h"
#include "core/services/transcription/parakeet/parakeet_socket_exchange.h"
#include "core/services/transcription/parakeet/parakeet_wire_format.h"
#include "core/services/transcription/parakeet_exception.h"
#include "core/storage/platform_directories.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/utils/signal_wait.h"

namespace quillora {
namespace {

const QString runtimeArchiveName = QStringLiteral("runtime.tar.bz2.part");
const QString modelArchiveName = QStringLiteral("model.tar.bz2.part");

// Gives the path back even when the folder could not be created; the failure then shows where the
// folder is first used.
QString ensured(const QString& path) {
    QDir().mkpath(path);
    return path;
}

// Listening on port 0 lets the system pick a free port. The probe has to be closed again, because
// the server itself must bind that number.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw ParakeetException(ParakeetException::Cause::noFreePort,
                                QStringLiteral("No free local port for the Parakeet server: ") + probe.errorString());
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Runs `work` on a worker thread; the future holds its failure, if any, always a
// ParakeetException so that the caller can tell the user why.
QFuture<std::exception_ptr> onWorker(std::function<void()> work) {
    // A failure travels as the return value and nullptr means success, so the caller can clean up
    // before it rethrows. Other standard exceptions are wrapped with their text under
    // Cause::failed.
    return QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
        try {
            work();
            return nullptr;
        } catch (const ParakeetException&) {
            return std::current_exception();
        } catch (const std::exception& e) {
            return std::make_exception_ptr(ParakeetException(ParakeetException::Cause::failed, QString::fromUtf8(e.what())));
        }
    });
}

}  // namespace

ParakeetService::ParakeetService() : ParakeetService(Options{}) {}

ParakeetService::ParakeetService(Options options, QObject* parent) : QObject(parent), options_(std::move(options)) {
    // Needed for the progress signal to carry this type over queued connections, such as those
    // between threads.
    qRegisterMetaType<ParakeetProgress>();
}

ParakeetService& ParakeetService::instance() {
    // Lives as long as the process, like the other process-wide services.
    static auto* service = new ParakeetService();
    return *service;
}

// Affects the next installation. One that is already downloading works with its own copies of the
// endpoints and the digest.
void ParakeetService::setEndpoints(ParakeetEndpoints endpoints) { options_.endpoints = std::move(endpoints); }

QString ParakeetService::rootDirectory() const {
    const QString root = options_.rootDirectory.isEmpty()
                             ? QDir(PlatformDirectories::applicationSupport()).filePath(QStringLiteral("parakeet"))
                             : options_.rootDirectory;
    return ensured(root);
}

// Asking for this folder or the model folder creates it, so its existence says nothing about an
// installation; isInstalled() looks at the files inside.
QString ParakeetService::runtimeDirectory() const { return ensured(rootPath(QStringLiteral("runtime"))); }

QString ParakeetService::modelDirectory() const { return ensured(rootPath(QStringLiteral("model"))); }

// The files stageModel() must find and isInstalled() checks for. transcribe() spells the same
// names out in the server's arguments, so a change here has to be made there too.
const QStringList& ParakeetService::modelFiles() {
    static const QStringList files{QStringLiteral("encoder.int8.onnx"), QStringLiteral("decoder.int8.onnx"),
                                   QStringLiteral("joiner.int8.onnx"), QStringLiteral("tokens.txt")};
    return files;
}

QString ParakeetService::rootPath(const QString& name) const { return QDir(rootDirectory()).filePath(name); }

// A digest from the settings wins over the platform's own. When both are empty the result is empty
// and installOnce() refuses to download.
QString ParakeetService::runtimeDigest() const {
    return options_.endpoints.runtimeSha256.isEmpty() ? options_.platform.runtimeSha256 : options_.endpoints.runtimeSha256;
}

// Checks that the files are present, not what they contain. An unsupported platform makes check()
// throw, which counts as not installed here.
bool ParakeetService::isInstalled() const {
    try {
        options_.platform.check();
        if (!QFileInfo(QDir(runtimeDirectory()).filePath(options_.platform.serverProgram)).isFile()) return false;
        const QDir model(modelDirectory());
        for (const QString& file : modelFiles())
            if (!QFileInfo(model.filePath(file)).isFile()) return false;
        return true;
    } catch (...) {
        return false;
    }
}

void ParakeetService::publish(ParakeetPhase phase, double fraction) {
    emit progress(ParakeetProgress{phase, fraction, std::nullopt, nullptr});
}

// The event carries the failure as text and as the exception itself. It does not replace the
// throw: the callers of this method rethrow afterwards.
void ParakeetService::publishFailure(std::exception_ptr failure) {
    emit progress(ParakeetProgress{ParakeetPhase::error, 0.0, exceptionText(failure), failure});
}

// Only one installation runs at a time. A second caller waits, then goes through installOnce()
// itself: after a success it finds the engine in place and just reports ready, after a failure it
// tries again. The wait is a loop because several callers may be woken together, and the first to
// go on sets `installing_` again.
QCoro::Task<void> ParakeetService::install() {
    options_.platform.check();
    while (installing_) co_await SignalWait(this, &ParakeetService::installSettled);
    installing_ = true;
    std::exception_ptr failure;
    try {
        co_await installOnce();
    } catch (...) {
        // Held back rather than passed on at once, so that the flag is cleared and the waiting
        // callers are woken after a failure too.
        failure = std::current_exception();
    }
    // Must come before the signal: a woken caller tests the flag again, and would wait once more
    // if it were still set.
    installing_ = false;
    emit installSettled();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> ParakeetService::installOnce() {
    // A copy, like the other locals below. The worker lambdas capture them by value and so do not
    // touch this object from another thread.
    const ParakeetPlatform platform = options_.platform;
    if (!isInstalled()) {
        const QString digest = runtimeDigest();
        // Tested before any download, so a missing digest costs no traffic.
        if (digest.isEmpty()) {
            const ParakeetException missing(ParakeetException::Cause::runtimeDigestMissing,
                                            QStringLiteral("No known SHA-256 digest for the runtime archive ") +
                                                platform.runtimeArchive + QStringLiteral("; set the setting ") +
                                                ParakeetEndpoints::runtimeSha256Key + QStringLiteral(" to install it"));
            publishFailure(std::make_exception_ptr(missing));
            throw missing;
        }
        const ParakeetEndpoints endpoints = options_.endpoints;
        const QString runtimeArchive = rootPath(runtimeArchiveName);
        const QString modelArchive = rootPath(modelArchiveName);

        // The two archives come from different releases of the same host and owner.
        const QUrl runtimeUrl = endpoints.archiveUrl(ParakeetPlatform::runtimeRelease, platform.runtimeArchive);
        const QUrl modelUrl = endpoints.archiveUrl(ParakeetPlatform::modelRelease, ParakeetPlatform::modelArchive);
        const ParakeetArchiveDownload::FractionCallback onRuntime = [this](double f) {
            publish(ParakeetPhase::downloadingRuntime, f);
        };
        const ParakeetArchiveDownload::FractionCallback onModel = [this](double f) {
            publish(ParakeetPhase::downloadingModel, f);
        };

        publish(ParakeetPhase::downloadingRuntime, 0.0);
        co_await ParakeetArchiveDownload::run(runtimeUrl, runtimeArchive, onRuntime);
        publish(ParakeetPhase::downloadingModel, 0.0);
        co_await ParakeetArchiveDownload::run(modelUrl, modelArchive, onModel);
        publish(ParakeetPhase::installing);

        // The staging folders lie beside the final ones below the same root, so commit() only has
        // to rename within one folder.
        const QString runtimeUnpack = rootPath(QStringLiteral("_rt_tmp"));
        const QString runtimeStaged = rootPath(QStringLiteral("_runtime_staged"));
        const QString modelUnpack = rootPath(QStringLiteral("_md_tmp"));
        const QString modelStaged = rootPath(QStringLiteral("_model_staged"));
        // rootPath() just names these folders, whereas runtimeDirectory() and modelDirectory()
        // would also create them, and commit() wants the names free.
        const QString runtimeFinal = rootPath(QStringLiteral("runtime"));
        const QString modelFinal = rootPath(QStringLiteral("model"));
        // Each future is held in a variable: awaiting the temporary itself corrupted the heap
        // once the install had finished (GCC).
        QFuture<std::exception_ptr> runtimeStep = onWorker([=] {
            ParakeetInstallSteps::stageRuntime(platform, runtimeArchive, digest, runtimeUnpack, runtimeStaged);
            // Not reached when staging throws: the unpacked files and the archive then stay,
            // except that a checksum mismatch deletes the archive.
            ParakeetInstallSteps::removePath(runtimeUnpack);
            ParakeetInstallSteps::removePath(runtimeArchive);
        });
        std::exception_ptr failure = co_await runtimeStep;
        const QStringList files = modelFiles();
        // The model step includes the move to the final folders, so after a failed runtime step
        // the installed files are left as they were.
        if (!failure) {
            QFuture<std::exception_ptr> modelStep = onWorker([=] {
                ParakeetInstallSteps::stageModel(modelArchive, files, modelUnpack, modelStaged);
                ParakeetInstallSteps::removePath(modelUnpack);
                ParakeetInstallSteps::removePath(modelArchive);
                // The model goes last: until it is in place the engine does not count as installed.
                ParakeetInstallSteps::removePath(modelFinal);
                // If one of the two moves fails, the old model is already gone, so isInstalled()
                // answers false and the next install() does the whole work again.
                ParakeetInstallSteps::commit(runtimeStaged, runtimeFinal);
                ParakeetInstallSteps::commit(modelStaged, modelFinal);
            });
            failure = co_await modelStep;
        }
        // Back on the service's side of the await, so the event is sent from here and not from the
        // worker.
        if (failure) {
            ParakeetInstallSteps::removePath(runtimeStaged);
            ParakeetInstallSteps::removePath(modelStaged);
            publishFailure(failure);
            std::rethrow_exception(failure);
        }
    }
    // For an engine that was already installed this is the only event.
    publish(ParakeetPhase::ready, 1.0);
}

QString ParakeetService::nextWavPath() const {
    // Two transcriptions in the same millisecond still get files of their own.
    static std::atomic<qint64> last{0};
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64 previous = last.load();
    qint64 stamp;
    // Takes the clock or the last stamp plus one, whichever is larger: with `now` and `last` both
    // at 1000 the stamp is 1001. This also holds when the clock is set back. If another thread was
    // faster, the exchange fails, loads its value into `previous`, and the loop works out a new
    // stamp.
    do {
        stamp = std::max(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, stamp));
    return rootPath(QStringLiteral("_parakeet_%1.wav").arg(stamp));
}

// The path is taken by value because the coroutine still needs it after its first suspension, when
// a caller's temporary may be gone.
QCoro::Task<QString> ParakeetService::transcribe(QString audioPath) {
    const ParakeetPlatform platform = options_.platform;
    platform.check();
    if (!isInstalled())
        throw ParakeetException(ParakeetException::Cause::notInstalled,
                                QStringLiteral("Parakeet runtime is not installed. Call ParakeetService.install() first."));

    const QString wavPath = nextWavPath();
    std::optional<QString> converted;
    std::exception_ptr failure;
    try {
        const std::optional<QString> target = wavPath;
        converted = co_await AudioConverterService::convertToWav(audioPath, target);
    } catch (...) {
        failure = std::current_exception();
    }
    // The converter can fail in two ways, by throwing or by returning nothing. Either way a partly
    // written WAV file is removed before the exception goes out.
    if (failure || !converted) {
        ParakeetInstallSteps::removePath(wavPath);
        if (failure) std::rethrow_exception(failure);
        throw ParakeetException(ParakeetException::Cause::audioConversionFailed,
                                QStringLiteral("Audio conversion to WAV failed for: ") + audioPath);
    }

    QString reply;
    std::unique_ptr<ParakeetServerProcess> server;
    try {
        const QByteArray frame = ParakeetWireFormat::buildWsMessage(ParakeetWireFormat::wavToFloat32BytesFromFile(*converted));
        // Length in seconds, rounded up, so that the limit derived from it is not shorter than the
        // recording. The first 8 bytes of the frame are not samples, and each sample takes 4. At a
        // rate of 16000, a frame of 64012 bytes holds 16001 samples and gives (16001 + 15999) /
        // 16000 = 2.
        const qint64 seconds = ((frame.size() - 8) / 4 + ParakeetWireFormat::sampleRate - 1) / ParakeetWireFormat::sampleRate;
        const quint16 port = freeLoopbackPort();
        const QString runtime = runtimeDirectory();
        const QDir model(modelDirectory());
        // The option and its path form a single argument, so spaces in the path need no quoting
        // here.
        const auto modelArg = [&model](const char* option, const QString& file) {
            return QLatin1String(option) + QDir::toNativeSeparators(model.filePath(file));
        };
        ParakeetServerProcess::Launch launch;
        launch.program = QDir(runtime).filePath(platform.serverProgram);
        launch.workingDirectory = runtime;
        launch.arguments = {modelArg("--tokens=", QStringLiteral("tokens.txt")),
                            modelArg("--encoder=", QStringLiteral("encoder.int8.onnx")),
                            modelArg("--decoder=", QStringLiteral("decoder.int8.onnx")),
                            modelArg("--joiner=", QStringLiteral("joiner.int8.onnx")),
                            QStringLiteral("--port=%1").arg(port), QStringLiteral("--num-threads=4")};
        // The server closes a longer recording unanswered; its limit is raised to fit.
        if (seconds >= kServerMaxUtteranceSeconds)
            launch.arguments.append(QStringLiteral("--max-utterance-length=%1").arg(seconds + 1));
        launch.libraryPathVariable = platform.libraryPathVariable;
        launch.startupTimeout = options_.startupTimeout;
        // `server` is set only after a good start. When start() throws it has already dealt with
        // its process, and the pointer stays null.
        server = co_await ParakeetServerProcess::start(std::move(launch));
        reply = co_await ParakeetSocketExchange::run(port, frame, options_.replyTimeout);
    } catch (...) {
        // C++ allows no co_await inside a catch block, so the failure is kept and the server is
        // ended below, on the same path as after a success.
        failure = std::current_exception();
    }
    if (server) co_await server->kill();
    // The converter reports the path it wrote. When that equals `wavPath` the second call finds
    // nothing and does nothing.
    ParakeetInstallSteps::removePath(*converted);
    ParakeetInstallSteps::removePath(wavPath);
    if (failure) std::rethrow_exception(failure);
    // Parsed last, so a reply that cannot be read throws only after the server and the files have
    // been dealt with.
    co_return ParakeetWireFormat::parseServerResponse(reply);
}

// This and the next two only pass through to ParakeetWireFormat, the code transcribe() uses
// directly, so both routes give the same result.
QByteArray ParakeetService::wavToFloat32BytesFromFile(const QString& path) {
    return ParakeetWireFormat::wavToFloat32BytesFromFile(path);
}

QByteArray ParakeetService::buildWsMessage(const QByteArray& sampleBytes) {
    return ParakeetWireFormat::buildWsMessage(sampleBytes);
}

QString ParakeetService::parseServerResponse(const QString& text) { return ParakeetWireFormat::parseServerResponse(text); }

}  // namespace quillora
