// The real recorder on Qt Multimedia against a private PulseAudio server whose virtual
// microphone is fed, at the pace of real time, with speech made by espeak-ng.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "core/services/audio/qt_audio_recorder_platform.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "fakes/fake_recorder_settings.h"
#include "core/services/audio/audio_recorder_service.h"
#include "support/audio_fixtures.h"
#include "support/file_size_limit.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

constexpr int kBytesPerSecond = 32000;  // 16 kHz mono 16-bit

class PulseAudioRecorderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty() || !AudioFixtures::toolsAvailable()) {
            skipReason_ = "pulseaudio, espeak-ng, sox or ffmpeg is not installed";
            return;
        }
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        fifo_ = runtime + QStringLiteral("/vmic.fifo");
        const bool started =
            AudioFixtures::run(QStringLiteral("pulseaudio"),
                               {"--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit", "-n",
                                "--load=module-native-protocol-unix", "--load=module-null-sink sink_name=vmic_sink",
                                "--load=module-always-sink"}) &&
            AudioFixtures::run(QStringLiteral("pactl"),
                               {"load-module", "module-pipe-source", "source_name=vmic", "file=" + fifo_,
                                "format=s16le", "rate=16000", "channels=1"});
        if (!started) {
            skipReason_ = "a private PulseAudio server could not be started";
            return;
        }
        dir_ = new QTemporaryDir;
        const QString speech = dir_->filePath(QStringLiteral("speech.wav"));
        const QString raw = dir_->filePath(QStringLiteral("speech.raw"));
        // Silence in front: the first fraction of a second may go while the pipeline starts.
        if (!AudioFixtures::speech(speech, QStringLiteral("Remember to call the plumber on Monday morning about "
                                                          "the kitchen sink and the leaking tap.")) ||
            !AudioFixtures::run(QStringLiteral("sox"), {speech, "-r", "16000", "-c", "1", "-b", "16", "-e", "signed",
                                                        "-t", "raw", raw, "pad", "1", "0.5"})) {
            skipReason_ = "the speech fixture could not be made";
            return;
        }
        QFile file(raw);
        if (file.open(QIODevice::ReadOnly)) pcm_ = file.readAll();
    }
    static void TearDownTestSuite() {
        if (!fifo_.isEmpty()) AudioFixtures::run(QStringLiteral("pulseaudio"), {"--kill"});
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        if (skipReason_) GTEST_SKIP() << *skipReason_;
        ASSERT_FALSE(pcm_.isEmpty());
        // Qt lists the pipe source by its PulseAudio name.
        ASSERT_TRUE(QTest::qWaitFor([] {
            for (const auto& d : QMediaDevices::audioInputs())
                if (d.id() == "vmic") return true;
            return false;
        }, 10000)) << "the virtual microphone is not listed";
        auto platform = std::make_unique<QtAudioRecorderPlatform>();
        service = std::make_unique<AudioRecorderService>(std::move(platform), &realtime, &settings,
                                                         [this]() -> QCoro::Task<QString> { co_return recordings.path(); });
    }

    // Writes the speech into the virtual microphone in 20 ms steps paced by the clock, on
    // its own thread: a FIFO source gives no audio until written, and Qt's PulseAudio
    // client waits for audio when a stream opens.
    void startFeeding() {
        feeder_ = std::thread([this] {
            QFile fifo(fifo_);
            if (!fifo.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
            QElapsedTimer clock;
            clock.start();
            qint64 written = 0;
            qint64 speechAt = -1;  // where the speech begins in the stream
            const QByteArray silence(kBytesPerSecond / 50, '\0');
            while (speechAt < 0 || written - speechAt < pcm_.size()) {
                const qint64 due = (clock.elapsed() * kBytesPerSecond / 1000) & ~1;
                while (written < due) {
                    if (speechAt < 0 && recording_) speechAt = written;
                    const qint64 n = speechAt < 0 ? std::min<qint64>(silence.size(), due - written)
                                                  : std::min<qint64>(pcm_.size() - (written - speechAt), due - written);
                    if (n <= 0) break;
                    written += fifo.write(speechAt < 0 ? silence.constData() : pcm_.constData() + (written - speechAt), n);
                }
                writtenTotal_ = written;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            feeding_ = false;
        });
    }
    // Reads the recorder's level until the feed is done; answers the highest level seen.
    double waitForTheFeed() {
        double level = 0;
        while (feeding_) {
            level = std::max(level, TaskWaiter::wait(service->getAmplitude()));
            QTest::qWait(50);
        }
        feeder_.join();
        QTest::qWait(300);  // let the tail reach the recorder
        return level;
    }
    void TearDown() override {
        if (feeder_.joinable()) feeder_.join();
        // A stopped microphone source is deleted in a later turn of the event loop, which a
        // test that ends right after its stop never gives it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Silence until the recorder runs, then the speech: what the recorder is given while
    // it records is what it should keep.
    void recorderStarted() {
        recording_ = true;
    }
    double fedSince(qint64 startBytes) const { return double(writtenTotal_ - startBytes) / kBytesPerSecond; }

    std::thread feeder_;
    std::atomic<bool> feeding_{true};
    std::atomic<bool> recording_{false};
    std::atomic<qint64> writtenTotal_{0};
    static std::optional<const char*> skipReason_;
    static QString fifo_;
    static QTemporaryDir* dir_;
    static QByteArray pcm_;
    QTemporaryDir recordings;
    FakeRealtimeTranscriptionSession realtime;
    FakeRecorderSettings settings;
    std::unique_ptr<AudioRecorderService> service;
    const AudioInputDevice vmic{QStringLiteral("vmic"), QStringLiteral("Virtual microphone")};
};

std::optional<const char*> PulseAudioRecorderTest::skipReason_;
QString PulseAudioRecorderTest::fifo_;
QTemporaryDir* PulseAudioRecorderTest::dir_ = nullptr;
QByteArray PulseAudioRecorderTest::pcm_;

TEST_F(PulseAudioRecorderTest, ListsTheVirtualMicrophone) {
    const auto devices = TaskWaiter::wait(service->listDevices());
    EXPECT_TRUE(std::any_of(devices.begin(), devices.end(), [](const auto& d) { return d.id == "vmic"; }));
    EXPECT_TRUE(TaskWaiter::wait(service->hasInputDevice()));
}

TEST_F(PulseAudioRecorderTest, RecordsSpeechToAnM4aOfTheSameLength) {
    startFeeding();
    const auto path = TaskWaiter::wait(service->startRecording(vmic));
    ASSERT_TRUE(path) << service->lastError.value_or(QString()).toStdString();
    const qint64 startBytes = writtenTotal_;
    recorderStarted();
    const double level = waitForTheFeed();
    const double fed = fedSince(startBytes);
    const auto finished = TaskWaiter::wait(service->stopRecording());
    ASSERT_EQ(finished, path);
    ASSERT_TRUE(QFile::exists(*path));

    double peak = 0;
    const double seconds = AudioFixtures::decodedSeconds(*path, recordings.path(), &peak);
    EXPECT_NEAR(seconds, fed, fed * 0.05) << "decoded " << seconds << " s of " << fed << " s fed";
    EXPECT_GT(peak, 0.1) << "the speech is in the file";
    EXPECT_GT(level, 0.5) << "the level follows the speech";
    EXPECT_GE(service->sessionPeakLevel, level);
}

// A full disk, made by a file-size limit on this process: the recording cannot be
// finished, and the stop says so instead of answering a broken file.
TEST_F(PulseAudioRecorderTest, ARecordingThatCannotBeWrittenEndsWithAnError) {
    auto fullDisk = std::make_unique<FileSizeLimit>(4096);
    ASSERT_TRUE(fullDisk->active());

    startFeeding();
    const auto path = TaskWaiter::wait(service->startRecording(vmic));
    recorderStarted();
    std::optional<QString> finished;
    if (path) {
        waitForTheFeed();
        finished = TaskWaiter::wait(service->stopRecording());
    }
    fullDisk.reset();

    ASSERT_TRUE(path) << service->lastError.value_or(QString()).toStdString();
    EXPECT_FALSE(finished) << "a file cut short at 4 KB was answered as the recording";
    ASSERT_TRUE(service->lastError);
    EXPECT_FALSE(service->lastError->isEmpty());
    EXPECT_FALSE(TaskWaiter::wait(service->isRecording()));

    // With room again, the recorder is free for the next recording.
    const auto next = TaskWaiter::wait(service->startRecording(vmic));
    ASSERT_TRUE(next) << service->lastError.value_or(QString()).toStdString();
    EXPECT_EQ(TaskWaiter::wait(service->stopRecording()), next);
    EXPECT_TRUE(QFile::exists(*next));
}

// A cancel throws the recording away: its file goes, as soon as the stop has finished it.
TEST_F(PulseAudioRecorderTest, ACancelledRecordingLeavesNoFile) {
    startFeeding();
    QtAudioRecorderPlatform platform;
    const QString path = recordings.filePath(QStringLiteral("cancelled.m4a"));
    TaskWaiter::wait(platform.start(RecordConfig::fileRecording(vmic), path));
    recorderStarted();
    EXPECT_TRUE(QFile::exists(path));
    waitForTheFeed();  // the recording reads the microphone's pipe, which the feed needs
    TaskWaiter::wait(platform.cancel());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(TaskWaiter::wait(platform.isRecording()));
}

TEST_F(PulseAudioRecorderTest, RealtimeCaptureStreamsThePcmAndSavesItAsWav) {
    settings.chooseRealtime();
    startFeeding();
    const auto path = TaskWaiter::wait(service->startRecording(vmic, true));
    ASSERT_TRUE(path) << service->lastError.value_or(QString()).toStdString();
    ASSERT_TRUE(path->endsWith(QStringLiteral(".wav")));
    const qint64 startBytes = writtenTotal_;
    recorderStarted();
    waitForTheFeed();
    const double fed = fedSince(startBytes);
    const auto finished = TaskWaiter::wait(service->stopRecording());
    ASSERT_EQ(finished, path) << service->lastError.value_or(QString()).toStdString();

    const WavInfo wav = AudioFixtures::readWav(*path);
    ASSERT_TRUE(wav.valid);
    EXPECT_EQ(wav.sampleRate, 16000u);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_NEAR(wav.seconds(), fed, fed * 0.05);
    EXPECT_GT(wav.peak, 0.1);
    EXPECT_EQ(qint64(wav.dataSize), realtime.audio.size()) << "the session got every chunk the file got";
    EXPECT_GT(service->sessionPeakLevel, 0.1);
    EXPECT_FALSE(QFile::exists(*path + QStringLiteral(".pcm")));
}

}  // namespace
}  // namespace quillora::test
