// Transcribing through a server process of our own that speaks the engine's protocol; the
// runner's converter channel answers in the same process.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <cmath>
#include <gtest/gtest.h>
#include <signal.h>

#include "audio_converter_channel.h"
#include "core/platform/method_channel.h"
#include "core/services/audio/audio_converter_service.h"
#include "core/media/wav_header.h"
#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/transcription/parakeet_exception.h"
#include "host_messenger.h"
#include "parakeet_test_archives.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// One second of a 440 Hz tone at 22050 Hz in stereo, so the converter has to resample and mix.
QByteArray toneWav() {
    const int rate = 22050, channels = 2, frames = rate;
    QByteArray pcm;
    for (int i = 0; i < frames; ++i) {
        // The peak of 12000 out of 32768 is about 0.37, which the first test looks for in the
        // samples the server received. Both channels get the same value, so mixing them to mono
        // keeps that peak.
        const qint16 v = qint16(12000 * std::sin(2 * M_PI * 440 * i / rate));
        for (int c = 0; c < channels; ++c) pcm.append(reinterpret_cast<const char*>(&v), 2);
    }
    QByteArray head;
    // The values are appended as they lie in memory, which is the little-endian order WAV asks for
    // on a little-endian machine.
    const auto u32 = [&head](quint32 v) { head.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&head](quint16 v) { head.append(reinterpret_cast<const char*>(&v), 2); };
    head += "RIFF";
    // The size counts what follows this field: 36 bytes of header and 22050 * 2 * 2 = 88200 bytes
    // of samples, together 88236.
    u32(36 + pcm.size());
    head += "WAVEfmt ";
    // The comma operator evaluates from left to right, so the fields land in order: chunk length,
    // PCM format, channels, sample rate, bytes per second (88200), bytes per frame (4), bits per
    // sample.
    u32(16), u16(1), u16(channels), u32(rate), u32(rate * channels * 2), u16(channels * 2), u16(16);
    head += "data";
    u32(pcm.size());
    return head + pcm;
}

// Signal 0 sends nothing and only asks whether the process exists. A child that ended but was not
// yet waited for still exists, so true means it was reaped too. A missing record yields pid 0,
// which counts as not gone and fails the check.
bool processGone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH; }

// The service, the converter channel and the fake server's settings meet here. Environment
// variables tell the server how to behave and where to record what it saw; a test sets them,
// transcribes, then reads the record back.
class ParakeetTranscribeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The service keeps using the fixture's channel through this pointer, so TearDown() takes
        // it back before the channel is destroyed.
        AudioConverterService::setChannel(&channel);
        AudioConverterChannel::initialize(messenger);
        audio = dir.filePath("quillora_note.wav");
        QFile file(audio);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(toneWav());
        file.close();
        // Set in this process and inherited by the server it starts.
        qputenv("FAKE_PARAKEET_RECORD", recordPath().toUtf8());
        service = makeService();
    }
    void TearDown() override {
        // The environment outlives a test, so a mode left behind would change the server of the
        // next one.
        for (const char* name : {"FAKE_PARAKEET_RECORD", "FAKE_PARAKEET_MODE", "FAKE_PARAKEET_REPLY",
                                 "FAKE_PARAKEET_EXIT_CODE", "FAKE_PARAKEET_BANNER"})
            qunsetenv(name);
        AudioConverterChannel::shutdown();
        AudioConverterService::setChannel(nullptr);
    }

    // Two seconds keep the tests with silent servers short. Tests with long audio pass a larger
    // reply timeout; the startup timeout stays the same.
    std::unique_ptr<ParakeetService> makeService(std::chrono::milliseconds replyTimeout = std::chrono::seconds(2)) {
        ParakeetService::Options options;
        options.platform = platform;
        options.rootDirectory = dir.filePath("parakeet");
        options.startupTimeout = std::chrono::seconds(2);
        options.replyTimeout = replyTimeout;
        options.endpoints.downloadHost = http.baseUrl();
        return std::make_unique<ParakeetService>(options);
    }

    // Puts the fake server and four model files where an installation would.
    void placeEngine() {
        // QFile::copy() makes no directories, so the service's runtime directory must exist by
        // now.
        const QString program = QDir(service->runtimeDirectory()).filePath(platform.serverProgram);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLORA_FAKE_PARAKEET_SERVER), program));
        // Without the execute permission the program could not be started; the other permissions
        // are kept.
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        for (const QString& name : ParakeetService::modelFiles()) {
            QFile file(QDir(service->modelDirectory()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The fake server needs no real model, and isInstalled() below accepts these few
            // bytes.
            file.write("model");
        }
        ASSERT_TRUE(service->isInstalled());
    }

    // The text, or the failure's message with "failed: " before it; the failure is kept.
    QString transcribe(const QString& path) {
        // Reset first so that cause() describes this call. The prefix added below keeps a failure
        // from being read as a transcript.
        failure.reset();
        try {
            return TaskWaiter::wait(service->transcribe(path));
        } catch (const ParakeetException& e) {
            failure = e;
            return "failed: " + e.message();
        }
    }
    // The cause and argument the last transcription failed with.
    std::pair<ParakeetException::Cause, QString> cause() const {
        if (!failure) return {ParakeetException::Cause::failed, QStringLiteral("(no failure)")};
        return {failure->cause(), failure->argument()};
    }

    // A missing record gives an empty object, whose fields read as 0, false or an empty string.
    QJsonObject record() const {
        QFile file(recordPath());
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QString recordPath() const { return dir.filePath("record.json"); }
    // The converted recordings the service works on. A transcription may leave none behind,
    // whether it succeeds or fails.
    QStringList workingWavs() const {
        return QDir(dir.filePath("parakeet")).entryList({QStringLiteral("_parakeet_*.wav")}, QDir::Files);
    }

    const ParakeetPlatform platform = ParakeetPlatform::linux("x86_64");
    QTemporaryDir dir;
    HostMessenger messenger;
    // Built from the messenger, hence declared after it; members are destroyed in reverse order,
    // so the channel goes first.
    MethodChannel channel{messenger.appMessenger(), AudioConverterService::channelName};
    LoopbackHttpServer http;
    QString audio;
    std::unique_ptr<ParakeetService> service;
    std::optional<ParakeetException> failure;
};

using Cause = ParakeetException::Cause;
using Told = std::pair<Cause, QString>;

TEST_F(ParakeetTranscribeTest, TheServerGetsTheSamplesAndItsReplyIsTheTranscript) {
    placeEngine();
    qputenv("FAKE_PARAKEET_REPLY", R"({"text": "  hello world  "})");

    // Only the text field of the JSON reply is returned, without the spaces around it.
    EXPECT_EQ(transcribe(audio), "hello world");

    const QJsonObject seen = record();
    EXPECT_EQ(seen["frameProblem"].toString(), "");
    EXPECT_EQ(seen["sampleRate"].toInt(), 16000);
    // One second resampled to 16 kHz mono, four bytes a sample.
    EXPECT_NEAR(seen["byteLength"].toInt() / 4.0, 16000, 200);
    // A frame is the samples plus eight bytes: 64000 bytes of samples would make 64008.
    EXPECT_EQ(seen["frameSize"].toInt(), seen["byteLength"].toInt() + 8);
    // The samples arrive scaled to a full range of 1, so the tone peaks near 0.37.
    EXPECT_NEAR(seen["peak"].toDouble(), 12000 / 32768.0, 0.05);
    EXPECT_TRUE(seen["done"].toBool());

    const QString model = service->modelDirectory();
    const QStringList arguments = seen["arguments"].toVariant().toStringList();
    // Exactly six arguments: a short recording adds no limit on the utterance length, unlike the
    // long ones further down.
    ASSERT_EQ(arguments.size(), 6);
    EXPECT_EQ(arguments[0], "--tokens=" + model + "/tokens.txt");
    EXPECT_EQ(arguments[1], "--encoder=" + model + "/encoder.int8.onnx");
    EXPECT_EQ(arguments[2], "--decoder=" + model + "/decoder.int8.onnx");
    EXPECT_EQ(arguments[3], "--joiner=" + model + "/joiner.int8.onnx");
    EXPECT_TRUE(arguments[4].startsWith("--port="));
    // mid(7) skips "--port=". A port of 0 would mean that none had been chosen.
    EXPECT_GT(arguments[4].mid(7).toInt(), 0);
    EXPECT_EQ(arguments[5], "--num-threads=4");
    // Canonical paths are compared because the temporary directory may be reached through a link.
    EXPECT_EQ(QFileInfo(seen["workingDirectory"].toString()).canonicalFilePath(),
              QFileInfo(service->runtimeDirectory()).canonicalFilePath());

    // The process has to be gone when the result arrives, not some time later, and only the
    // converted copy is deleted, not the caller's recording.
    EXPECT_TRUE(processGone(seen["pid"].toInteger()));
    EXPECT_TRUE(workingWavs().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(audio));
}

TEST_F(ParakeetTranscribeTest, ServerBehavioursGiveTheirResult) {
    placeEngine();
    // Plain text and a JSON string are taken as the transcript as they are. In a JSON object an
    // empty "partial" is passed over for "result". Blank text is a valid empty transcript, and the
    // startup line is recognised in capitals and with words around it.
    struct Case {
        const char* mode;
        QByteArray reply;
        QByteArray banner;
        QString result;
    } cases[] = {
        {"reply", "just words", "", "just words"},
        {"reply", R"({"partial": "", "result": " spoken "})", "", "spoken"},
        {"reply", "   ", "", ""},
        {"reply", "capital", "Server LISTENING ON: %1 now", "capital"},
        {"binary", R"("after a binary message")", "", "after a binary message"},
    };
    for (const Case& c : cases) {
        qputenv("FAKE_PARAKEET_MODE", c.mode);
        qputenv("FAKE_PARAKEET_REPLY", c.reply);
        // A variable with an empty value still counts as set, so the default banner needs the
        // variable removed.
        if (c.banner.isEmpty())
            qunsetenv("FAKE_PARAKEET_BANNER");
        else
            qputenv("FAKE_PARAKEET_BANNER", c.banner);

        EXPECT_EQ(transcribe(audio), c.result) << c.mode << " " << c.reply.constData();
        EXPECT_TRUE(processGone(record()["pid"].toInteger())) << c.mode;
        EXPECT_TRUE(workingWavs().isEmpty()) << c.mode;
    }
}

TEST_F(ParakeetTranscribeTest, FailingServersAreEndedAndTheWavDeleted) {
    placeEngine();
    // The argument carries the number the message needs: the exit code, or the startup timeout in
    // seconds. Even exit code 0 is a failure when it comes before startup.
    struct Case {
        const char* mode;
        QByteArray exitCode;
        QString failurePrefix;
        Told told;
    } cases[] = {
        {"exit", "1", "failed: Server exited before startup (code 1)", {Cause::serverExited, "1"}},
        {"exit", "0", "failed: Server exited before startup (code 0)", {Cause::serverExited, "0"}},
        {"silent", "", "failed: Server did not start within 2s", {Cause::serverStartTimedOut, "2"}},
        {"garbage", "", "failed: Connection to the Parakeet server failed: ", {Cause::serverNoAnswer, ""}},
        {"mute", "", "failed: No reply from the Parakeet server within 2s", {Cause::serverNoAnswer, ""}},
        // A close before the reply is a failure, never an empty transcript.
        {"close", "", "failed: The Parakeet server closed the connection without a transcript (code 1000",
         {Cause::serverNoAnswer, ""}},
        {"crash", "", "failed: The Parakeet server closed the connection without a transcript (code ",
         {Cause::serverNoAnswer, ""}},
    };
    for (const Case& c : cases) {
        // Without this, a server that wrote no record would be judged by the pid of the previous
        // case.
        QFile::remove(recordPath());
        qputenv("FAKE_PARAKEET_MODE", c.mode);
        qputenv("FAKE_PARAKEET_EXIT_CODE", c.exitCode);

        const QString result = transcribe(audio);

        // Only the beginning is compared, since connection errors and the close code after a crash
        // may vary.
        EXPECT_TRUE(result.startsWith(c.failurePrefix)) << c.mode << ": " << result.toStdString();
        EXPECT_EQ(cause(), c.told) << c.mode;
        EXPECT_TRUE(processGone(record()["pid"].toInteger())) << c.mode;
        EXPECT_TRUE(workingWavs().isEmpty()) << c.mode;
    }
}

// Recordings past the server's default limit (300 s) and past its largest single message
// (about 500 s of samples) still reach it whole.
TEST_F(ParakeetTranscribeTest, LongRecordingsGiveTheirTranscript) {
    placeEngine();
    // The new service uses the same root directory, so the engine placed above is still found. Two
    // seconds could be too short for this much audio.
    service = makeService(std::chrono::seconds(60));
    // The fake server fills in the number of samples it received, so the reply itself shows that
    // the whole recording arrived.
    qputenv("FAKE_PARAKEET_REPLY", R"({"text": "received {samples} samples"})");
    // One length just past the 300 s limit and one past the size of a single message.
    for (const int seconds : {301, 600}) {
        const QString path = dir.filePath(QStringLiteral("long_%1.wav").arg(seconds));
        // 16-bit mono at 16 kHz: 301 s take 301 * 16000 * 2 = 9632000 bytes. The memory starts
        // uninitialised, so the loop below has to set each sample.
        QByteArray pcm(qsizetype(seconds) * 16000 * 2, Qt::Uninitialized);
        // A sawtooth from -3200 to 3100 in steps of 100, repeating every 64 samples.
        for (qsizetype i = 0; i < pcm.size() / 2; ++i) qToLittleEndian<qint16>(qint16((i % 64) * 100 - 3200), pcm.data() + 2 * i);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const auto header = WavHeader::build(quint32(pcm.size()), 16000, 1);
        file.write(reinterpret_cast<const char*>(header.data()), header.size());
        file.write(pcm);
        file.close();

        const QString text = transcribe(path);
        const QJsonObject seen = record();
        const qint64 samples = seen["byteLength"].toInteger() / 4;
        // Resampling may shift the length a little; 1600 samples are a tenth of a second.
        EXPECT_NEAR(double(samples), seconds * 16000.0, 1600) << seconds;
        EXPECT_EQ(text, QStringLiteral("received %1 samples").arg(samples)) << seconds;
        EXPECT_EQ(seen["refused"].toString(), "") << seconds;
        // The samples are split into messages of at most 1 MiB. At four bytes a sample, 301 s are
        // about 19.3 million bytes and need at least 19 of them.
        EXPECT_GT(seen["messages"].toInt(), 1) << seconds;
        EXPECT_LE(seen["largestMessage"].toInt(), 1 << 20) << seconds;
        const QStringList limit = seen["arguments"].toVariant().toStringList().filter(QStringLiteral("--max-utterance-length="));
        ASSERT_EQ(limit.size(), 1) << seconds;
        // mid(23) skips "--max-utterance-length=". The limit must lie above the recording's own
        // length, or the server would refuse it.
        EXPECT_GT(limit.first().mid(23).toDouble(), samples / 16000.0) << seconds;
        EXPECT_TRUE(processGone(seen["pid"].toInteger())) << seconds;
        EXPECT_TRUE(workingWavs().isEmpty()) << seconds;
    }
}

TEST_F(ParakeetTranscribeTest, ServerThatCannotBeStartedFailsClearly) {
    placeEngine();
    // The program is still there but may no longer be executed, so the failure is about starting
    // it and not about a missing engine.
    QFile::setPermissions(QDir(service->runtimeDirectory()).filePath(platform.serverProgram), QFileDevice::ReadOwner);

    EXPECT_TRUE(transcribe(audio).startsWith("failed: Server could not be started: "));
    EXPECT_EQ(cause(), (Told{Cause::serverNotStarted, ""}));
    EXPECT_TRUE(workingWavs().isEmpty());
}

TEST_F(ParakeetTranscribeTest, WithoutTheEngineOrUsableAudioNothingStarts) {
    // Checked before placeEngine(), while the directories hold no engine.
    EXPECT_EQ(transcribe(audio), "failed: Parakeet runtime is not installed. Call ParakeetService.install() first.");
    EXPECT_EQ(cause(), (Told{Cause::notInstalled, ""}));

    placeEngine();
    const QString junk = dir.filePath("junk.m4a");
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes that are no audio in any format, so the conversion fails although the file exists and
    // can be read.
    file.write(QByteArray(4096, 'x'));
    file.close();

    EXPECT_EQ(transcribe(junk), "failed: Audio conversion to WAV failed for: " + junk);
    EXPECT_EQ(cause(), (Told{Cause::audioConversionFailed, ""}));
    // The server writes its record when it runs, so no record means the conversion failed before a
    // server was started.
    EXPECT_FALSE(QFileInfo::exists(recordPath()));
    EXPECT_TRUE(workingWavs().isEmpty());

    ParakeetService::Options options;
    options.platform = ParakeetPlatform::windows("ARM64");
    options.rootDirectory = dir.filePath("parakeet");
    // Shares the root with the engine placed above, yet the unsupported platform counts as not
    // installed and refuses to transcribe.
    ParakeetService arm(options);
    EXPECT_FALSE(arm.isInstalled());
    EXPECT_THROW(TaskWaiter::wait(arm.transcribe(audio)), ParakeetException);
}

TEST_F(ParakeetTranscribeTest, AnInstalledEngineTranscribes) {
    ASSERT_TRUE(http.listen());
    // SetUp() made its service before the server was listening; this one takes the base address
    // afterwards.
    service = makeService();
    const QByteArray runtime = ParakeetTestArchives::tarBz2(ParakeetTestArchives::runtimeEntries(platform.serverProgram));
    const QByteArray model = ParakeetTestArchives::tarBz2(ParakeetTestArchives::modelEntries());
    // The lambda refers to the two local archives, so the installation is awaited while they
    // exist. All requests but the runtime's get the model.
    http.setHandler([&](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::Response::text(200, request.path().endsWith(platform.runtimeArchive.toUtf8()) ? runtime : model);
    });
    ParakeetEndpoints endpoints;
    endpoints.downloadHost = http.baseUrl();
    // Without a digest the installation would refuse to start.
    endpoints.runtimeSha256 = ParakeetTestArchives::sha256(runtime);
    service->setEndpoints(endpoints);

    TaskWaiter::wait(service->install());
    qputenv("FAKE_PARAKEET_REPLY", R"({"text": "installed and running"})");

    // Runs the program that was unpacked from the archive, so its content and execute permission
    // must have survived the installation.
    EXPECT_EQ(transcribe(audio), "installed and running");
    EXPECT_TRUE(processGone(record()["pid"].toInteger()));
}

}  // namespace
}  // namespace quillora::test
