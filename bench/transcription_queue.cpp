// Pushes jobs through the transcription queue against a loopback speech-to-text server
// that answers at once, and prints what the queue itself costs per job: the wall time
// from the first enqueue to the drained queue, less the time spent inside the engine.
#include "core/database/app_database.h"
#include "core/database/sql_connection.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"
#include "core/services/transcription/local_transcription_engines.h"
#include "core/services/transcription/transcription_note_store.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/services/transcription/transcription_settings.h"
#include "core/services/transcription/unified_transcription_service.h"
#include "core/utils/logger.h"
#include "servers/loopback_http_server.h"
#include "support/coro_wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include "core/network/network_thread.h"
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>

using namespace quillora;

namespace {

template <typename T>
T copy(const T& value) { return value; }

// Fixed answers that steer each job to the OpenAI provider, the one provider given a key here,
// whose base URL main points at the loopback server. Both copy settings are on, so the queue's
// clipboard step belongs to the measured work.
class BenchSettings final : public TranscriptionSettings {
public:
    QCoro::Task<TranscriptionProvider> getTranscriptionProvider() override { co_return TranscriptionProvider::openai; }
    QCoro::Task<QString> getDefaultLanguage() override { co_return QStringLiteral("en"); }
    QCoro::Task<std::optional<QString>> getAppLanguage() override { co_return std::nullopt; }
    QCoro::Task<QString> getWhisperLocalModel() override { co_return QStringLiteral("base"); }
    QCoro::Task<QString> getGroqModel() override { co_return QStringLiteral("whisper-large-v3"); }
    QCoro::Task<QString> getElevenLabsModel() override { co_return QStringLiteral("scribe_v2"); }
    QCoro::Task<bool> getDiarize() override { co_return false; }
    QCoro::Task<int> getNumSpeakers() override { co_return 0; }
    QCoro::Task<std::optional<QString>> getOpenAIApiKey() override { co_return QStringLiteral("bench-key"); }
    QCoro::Task<std::optional<QString>> getGroqApiKey() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> getElevenLabsApiKey() override { co_return std::nullopt; }
    QCoro::Task<int> getAutoTranscribeMaxMinutes() override { co_return 15; }
    QCoro::Task<bool> getFilterBracketedText() override { co_return true; }
    QCoro::Task<bool> getCopyToClipboardAfterTranscription() override { co_return true; }
    QCoro::Task<bool> getQuickNotesAutoCopy() override { co_return true; }
};

// Finds a note for whatever id is asked and drops the transcript, so note storage adds next to
// nothing to the figures and the database work that remains is the queue's own.
class MemoryNotes final : public TranscriptionNoteStore {
public:
    QCoro::Task<std::optional<Note>> getNote(QString noteId) override {
        std::optional<Note> note = Note{noteId, std::nullopt, std::nullopt};
        co_return note;
    }
    QCoro::Task<void> updateTranscript(QString, QString, QString, QString) override { co_return; }
};

// Measures the time spent inside the transcription service.
class TimedTranscriber final : public AudioTranscriber {
public:
    explicit TimedTranscriber(AudioTranscriber& inner) : _inner(inner) {}
    // Summed over all calls; main reads it after the queue has drained and subtracts it from the
    // wall time.
    qint64 nanos = 0;
    QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString path, std::optional<QString> language, bool diarize,
                                                               bool realtime) override {
        // The timer lives in the coroutine frame, so the span runs on while the co_await is
        // suspended and includes the wait for the HTTP answer. If the inner call throws, nothing
        // is added and that time counts as queue overhead.
        QElapsedTimer timer;
        timer.start();
        std::optional<TranscriptionResult> result = co_await _inner.transcribe(path, language, diarize, realtime);
        nanos += timer.nsecsElapsed();
        co_return result;
    }

private:
    // Not owned: the wrapped service must outlive this object, which main ensures by declaring it
    // first.
    AudioTranscriber& _inner;
};

// The anchor: what one bare insert-and-commit costs on the same disk, with the commit
// waiting for the disk (synchronous=FULL) and without (NORMAL, what the store uses).
double bareCommitMs(const QString& folder, const QString& synchronous, int commits) {
    const QString path = folder + QStringLiteral("/bench_anchor.db");
    // Both calls from main use the same path, and CREATE TABLE would fail on a table left by an
    // earlier run. The -wal and -shm files belong to the database and go with it.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    double ms = 0;
    {
        // The inner block ends the connection's lifetime before the files are removed below.
        SqlConnection db = SqlConnection::open(path);
        db.executeScript(QStringLiteral("PRAGMA journal_mode=WAL"));
        // The value is pasted into the statement, so it must be a plain SQLite keyword. In WAL
        // mode FULL syncs the log at each commit, while NORMAL leaves syncing to checkpoints.
        db.executeScript(QStringLiteral("PRAGMA synchronous=") + synchronous);
        db.executeScript(QStringLiteral("CREATE TABLE t(id TEXT PRIMARY KEY, v TEXT)"));
        QElapsedTimer timer;
        timer.start();
        // No transaction is opened around the loop, so SQLite commits each INSERT by itself, which
        // is the cost being measured.
        for (int i = 0; i < commits; ++i)
            db.executeScript(QStringLiteral("INSERT INTO t VALUES('%1', 'queued')").arg(i));
        // Mean per commit: 500 commits in 100,000,000 ns are 100 ms, so 0.2 ms each. The count
        // must be at least 1.
        ms = timer.nsecsElapsed() / 1e6 / commits;
    }
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Arguments: the number of jobs, and a folder for the database (default: a temporary one).
    const int jobs = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1000;
    const QString databaseFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // Swallows log lines, so that printing them does not weigh on the timed run.
    Logger::setPrinter([](const QString&) {});

    QTemporaryDir dir;
    const QString audio = dir.filePath("quillora_bench.m4a");
    QFile file(audio);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    // Filler bytes rather than real audio: the loopback server gives the same transcript whatever
    // is uploaded.
    file.write(QByteArray(2048, 'a'));
    file.close();

    test::LoopbackHttpServer server;
    if (!server.listen()) return 1;
    server.respondAlways(test::LoopbackHttpServer::Response::json(200, R"({"text":"bench transcript"})"));

    BenchSettings settings;
    UnavailableLocalTranscriptionEngines local;
    ElevenLabsRealtimeTranscriptionService realtime;
    NetworkThread network;
    SpeechToTextEndpoints endpoints;
    endpoints.openAiBaseUrl = server.baseUrl();
    UnifiedTranscriptionService service(settings, realtime, local, &network, endpoints);
    TimedTranscriber timed(service);
    MemoryNotes notes;

    const QString databasePath = (databaseFolder.isEmpty() ? dir.path() : databaseFolder) + QStringLiteral("/bench_queue.db");
    // In a folder given by argument the file outlives the run, and the jobs of the last run, with
    // the same note ids, could still be in it.
    QFile::remove(databasePath);
    AppDatabase database([databasePath] { return databasePath; });
    int copies = 0;
    // The queue gets the timing wrapper instead of the service, so its engine calls are counted in
    // nanos. The clipboard callback merely counts.
    TranscriptionQueue queue({&database, &settings, [&timed]() -> AudioTranscriber* { return &timed; },
                              [&copies](const QString&) { ++copies; }});
    // Finished before the wall clock starts, so the cost of init stays out of the result.
    test::waitForTask(queue.init(&notes));

    int completed = 0;
    // Connected before the first enqueue, because a job may complete while later ones are still
    // being added. Jobs that end in another status are not counted.
    QObject::connect(&queue, &TranscriptionQueue::statusStream, [&completed](const TranscriptionStatus& s) {
        if (s.status == TranscriptionJobStatus::completed) ++completed;
    });
    QSignalSpy drained(&queue, &TranscriptionQueue::drained);

    QElapsedTimer wall;
    wall.start();
    QElapsedTimer enqueueTimer;
    qint64 enqueueNanos = 0;
    for (int i = 0; i < jobs; ++i) {
        enqueueTimer.start();
        test::waitForTask(queue.enqueue({QStringLiteral("note-%1").arg(i), audio, 1'000'000}));
        enqueueNanos += enqueueTimer.nsecsElapsed();
    }
    // The queue may drain between two enqueues, so the count decides and the signal only wakes the
    // loop. It gives up after 60 s without a drained signal.
    while (completed < jobs && drained.wait(60000)) {
    }
    const qint64 totalNanos = wall.nsecsElapsed();

    // With 1000 jobs, 2.0 s of wall time and 1.7 s in the engine, 0.3 s remain, or 0.3 ms per job.
    // This holds as long as engine calls do not overlap.
    const double perJobMs = double(totalNanos - timed.nanos) / jobs / 1e6;
    std::printf("database:                  %s\n", qPrintable(databasePath));
    std::printf("jobs completed:            %d of %d (%d copied)\n", completed, jobs, copies);
    std::printf("wall time:                 %.1f ms\n", totalNanos / 1e6);
    std::printf("inside the engine:         %.1f ms (%.3f ms per job)\n", timed.nanos / 1e6, timed.nanos / 1e6 / jobs);
    std::printf("enqueue calls:             %.3f ms per job\n", enqueueNanos / 1e6 / jobs);
    std::printf("queue overhead per job:    %.3f ms (goal: at most 0.5 ms)\n", perJobMs);
    const QString folder = databaseFolder.isEmpty() ? dir.path() : databaseFolder;
    // The anchor is a mean, so 500 commits are enough to compare with a longer run.
    const int commits = std::min(jobs, 500);
    std::printf("anchor, bare commit, FULL:   %.3f ms (waits for the disk)\n", bareCommitMs(folder, "FULL", commits));
    std::printf("anchor, bare commit, NORMAL: %.3f ms (the store's setting)\n", bareCommitMs(folder, "NORMAL", commits));
    return completed == jobs ? 0 : 1;
}
