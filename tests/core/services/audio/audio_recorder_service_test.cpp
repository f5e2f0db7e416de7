// The recorder's own logic over a scripted microphone and realtime session.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <qcoro/qcorotask.h>

#include "core/services/audio/audio_recorder_service.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/fake_realtime_transcription_session.h"
#include "fakes/fake_recorder_settings.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// Packs 16-bit samples as little-endian bytes whatever the byte order of the machine running the
// test, two bytes per value: 100 becomes 0x64 0x00, and three values make a six-byte chunk.
QByteArray samples(std::initializer_list<qint16> values) {
    QByteArray bytes(int(values.size()) * 2, 0);
    int i = 0;
    for (qint16 v : values) qToLittleEndian<qint16>(v, bytes.data() + 2 * i++);
    return bytes;
}

// Reads four little-endian bytes without a bounds check, so offset + 4 must lie within the array;
// the header test asserts the 44-byte size before its first call.
quint32 u32At(const QByteArray& bytes, int offset) {
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + offset);
}

// The service owns the fake platform, while the session and the settings are passed to it by
// address. They are declared before it and so outlive it, since members are destroyed in reverse
// order. Keep the service last when adding members.
class AudioRecorderServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto platform = std::make_unique<FakeAudioRecorderPlatform>();
        // The raw pointer has to be taken before the move on the next line, which leaves the
        // unique_ptr empty. It stays usable as long as the service holds the platform.
        mic = platform.get();
        service = std::make_unique<AudioRecorderService>(std::move(platform), &realtime, &settings,
                                                         [this]() -> QCoro::Task<QString> { co_return dir.path(); });
    }

    // Takes the task as an rvalue: a call can be passed directly, but a task kept in a variable
    // while something else happens must be moved in.
    template <typename T>
    T wait(QCoro::Task<T>&& task) {
        return TaskWaiter::wait(std::move(task));
    }
    // Lists bare file names without the directory, so compare them with QFileInfo::fileName() and
    // not with a recording's full path.
    QStringList recordingsFiles() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    FakeRealtimeTranscriptionSession realtime;
    FakeRecorderSettings settings;
    FakeAudioRecorderPlatform* mic = nullptr;
    std::unique_ptr<AudioRecorderService> service;
};

// At 16000 mono samples per second and two bytes each, 32000 data bytes are exactly one second.
TEST(PcmWavTest, HeaderAndFileOfOneSecond) {
    const QByteArray header = AudioRecorderService::buildPcmWavHeader(32000);
    ASSERT_EQ(header.size(), 44);
    EXPECT_EQ(header.left(4), "RIFF");
    // The RIFF size leaves out its own tag and size field, the first 8 bytes of the file: 44 - 8 +
    // 32000 = 32036.
    EXPECT_EQ(u32At(header, 4), 32036u);
    EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32At(header, 24), 16000u);
    // The byte rate is the sample rate times one channel times two bytes: 16000 * 2 = 32000. It
    // equals the data size here because the capture lasts one second.
    EXPECT_EQ(u32At(header, 28), 32000u);
    EXPECT_EQ(header.mid(36, 4), "data");
    EXPECT_EQ(u32At(header, 40), 32000u);

    QTemporaryDir dir;
    const QString pcm = dir.filePath(QStringLiteral("a.wav.pcm"));
    const QString wav = dir.filePath(QStringLiteral("a.wav"));
    QFile f(pcm);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(32000, '\x11'));
    // Closing flushes the buffered bytes to disk, so that writePcmWav, which opens the file by its
    // path, finds all 32000 of them.
    f.close();
    AudioRecorderService::writePcmWav(pcm, wav);
    QFile out(wav);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_EQ(bytes.size(), 32044);
    EXPECT_EQ(bytes.left(44), header);
    EXPECT_EQ(bytes.mid(44), QByteArray(32000, '\x11'));
    // The raw capture is removed once the WAV holds its samples.
    EXPECT_FALSE(QFile::exists(pcm));
}

TEST(PcmWavTest, EmptyAndOversizedCapturesAreRefused) {
    QTemporaryDir dir;
    const QString pcm = dir.filePath(QStringLiteral("b.wav.pcm"));
    const QString wav = dir.filePath(QStringLiteral("b.wav"));
    // The temporary QFile creates a zero-length file and closes it at the end of the statement.
    QFile(pcm).open(QIODevice::WriteOnly);
    try {
        AudioRecorderService::writePcmWav(pcm, wav);
        // FAIL() records the failure and returns from the test. It does not throw, so the handler
        // below cannot swallow it.
        FAIL() << "an empty capture was accepted";
    } catch (const RecorderFailureError& e) {
        EXPECT_STREQ(e.what(), "No audio data was captured");
        EXPECT_EQ(e.cause(), RecorderFailure::noAudio);
    }
    // An empty capture holds nothing worth keeping, so it is deleted along with the refusal,
    // unlike the oversized one below.
    EXPECT_FALSE(QFile::exists(pcm));
    EXPECT_FALSE(QFile::exists(wav));

    // A sparse file past the 32-bit size fields: refused, and the capture is kept.
    QFile big(pcm);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The RIFF field must hold the data size plus 36. The size here is 4294967295 - 35 + 1 =
    // 4294967261, and with 36 added it is 4294967297, two more than a quint32 can store. Resizing
    // avoids writing 4 GiB of data.
    ASSERT_TRUE(big.resize(qint64(std::numeric_limits<quint32>::max()) - 35 + 1));
    big.close();
    try {
        AudioRecorderService::writePcmWav(pcm, wav);
        FAIL() << "a capture past 4 GiB was accepted";
    } catch (const RecorderFailureError& e) {
        EXPECT_EQ(e.cause(), RecorderFailure::tooLong);
    }
    EXPECT_TRUE(QFile::exists(pcm));
    EXPECT_FALSE(QFile::exists(wav));
}

TEST_F(AudioRecorderServiceTest, FileRecordingUsesAacAtCdQualityOnTheChosenDevice) {
    const AudioInputDevice device{QStringLiteral("mic-2"), QStringLiteral("Headset")};
    const auto path = wait(service->startRecording(device));
    ASSERT_TRUE(path);
    // The 36 characters are a UUID written with dashes and without braces. The trailing anchor
    // makes .m4a the real end of the path.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/quillora_[0-9a-f-]{36}\\.m4a$")).match(*path).hasMatch()) << path->toStdString();
    EXPECT_TRUE(path->startsWith(dir.path()));
    ASSERT_TRUE(mic->lastConfig);
    EXPECT_EQ(mic->lastConfig->encoder, AudioEncoder::aacLc);
    EXPECT_EQ(mic->lastConfig->sampleRate, 44100);
    EXPECT_EQ(mic->lastConfig->numChannels, 2);
    EXPECT_EQ(mic->lastConfig->bitRate, 128000);
    EXPECT_EQ(mic->lastConfig->device, device);
    EXPECT_FALSE(mic->lastConfig->autoGain || mic->lastConfig->echoCancel || mic->lastConfig->noiseSuppress);
    // Stopping answers the same path that the start gave, which is how a caller learns that the
    // file was finished.
    EXPECT_EQ(wait(service->stopRecording()), path);
}

TEST_F(AudioRecorderServiceTest, RefusedStarts) {
    mic->permission = false;
    EXPECT_FALSE(wait(service->startRecording()));
    EXPECT_EQ(service->lastError, QStringLiteral("Microphone permission was denied."));
    EXPECT_EQ(service->lastFailure, RecorderFailure::permissionDenied);
    mic->permission = true;

    // A second start while the first waits for the permission answer.
    mic->holdPermission = true;
    // The task is kept and not waited for: it is suspended at the permission check, and waiting
    // here would block before the second start could be tried.
    auto first = service->startRecording();
    EXPECT_FALSE(wait(service->startRecording()));
    mic->holdPermission = false;
    // The held answer has to be released before the first task is waited for, or that wait has
    // nothing to end it.
    mic->release();
    const auto started = wait(std::move(first));
    EXPECT_TRUE(started);
    EXPECT_FALSE(service->lastError);
    EXPECT_FALSE(service->lastFailure) << "a start that succeeds forgets the earlier failure";

    // A start while recording leaves the recording alone.
    EXPECT_FALSE(wait(service->startRecording()));
    // Of the four starts so far, one reached the microphone. The denied one, the overlapping one
    // and the one made during a recording were all turned away before it.
    EXPECT_EQ(mic->calls, QStringList{QStringLiteral("start")});
    // A recorder that stopped by itself does not block the next start.
    mic->recording = false;
    EXPECT_TRUE(wait(service->startRecording()));
}

TEST_F(AudioRecorderServiceTest, NoInputDeviceBecomesLastErrorOtherFailuresPropagate) {
    // This code alone does not mean a missing microphone. Together with an empty device list it
    // becomes noInputDevice and an empty result; with a device listed, the same code below is
    // thrown to the caller.
    mic->startErrorCode = QStringLiteral("Record");
    mic->devices.clear();
    EXPECT_FALSE(wait(service->startRecording()));
    EXPECT_EQ(service->lastError, QStringLiteral("no microphone"));
    EXPECT_EQ(service->lastFailure, RecorderFailure::noInputDevice);
    EXPECT_FALSE(wait(service->hasInputDevice()));

    mic->devices = {{QStringLiteral("mic-1"), QStringLiteral("Desk")}};
    EXPECT_THROW(wait(service->startRecording()), std::exception);
    // Each failed start asks the device list afresh: a microphone still there keeps it a failure.
    EXPECT_THROW(wait(service->startRecording()), std::exception);
    EXPECT_TRUE(wait(service->hasInputDevice()));
    mic->startErrorCode = QStringLiteral("Other");
    EXPECT_THROW(wait(service->startRecording()), std::exception);

    mic->failDeviceList = true;
    // A list that cannot be read comes back empty instead of throwing, so lastFailure is what
    // tells it from a machine without microphones.
    EXPECT_TRUE(wait(service->listDevices()).isEmpty());
    EXPECT_FALSE(wait(service->hasInputDevice()));
    EXPECT_EQ(service->lastError, QStringLiteral("device list failed"));
    EXPECT_EQ(service->lastFailure, RecorderFailure::devicesUnreadable);
}

TEST_F(AudioRecorderServiceTest, WindowRecordingsNeverStreamEvenWithTheRealtimeEngine) {
    settings.chooseRealtime();
    // The second argument, left at its default here, is what asks for streaming. Without it the
    // realtime choice in the settings has no effect.
    const auto path = wait(service->startRecording());
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->endsWith(QStringLiteral(".m4a")));
    EXPECT_TRUE(realtime.calls.isEmpty());

    // The first recording must end here, because a start during a recording is refused and would
    // return no path to look at.
    wait(service->stopRecording());
    // This switch outranks both the settings and the caller's request to stream: the start below
    // passes true and still gets an encoded file.
    service->realtimeDisabled = true;
    EXPECT_TRUE(wait(service->startRecording(std::nullopt, true))->endsWith(QStringLiteral(".m4a")));
}

TEST_F(AudioRecorderServiceTest, RealtimeCaptureStreamsAndSavesAWav) {
    settings.chooseRealtime();
    settings.language = QStringLiteral("sk");
    const auto path = wait(service->startRecording(std::nullopt, true));
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->endsWith(QStringLiteral(".wav")));
    // The session is told the path of the final WAV and the language from the settings, in a
    // single start call.
    EXPECT_EQ(realtime.calls, QStringList{QStringLiteral("start %1 sk").arg(*path)});
    EXPECT_EQ(mic->lastConfig->encoder, AudioEncoder::pcm16bits);
    EXPECT_EQ(mic->lastConfig->sampleRate, 16000);
    EXPECT_EQ(mic->lastConfig->numChannels, 1);

    // The values are picked for their peaks: 300 is the loudest in the first chunk, and -32768 is
    // the one sample whose magnitude does not fit in a qint16.
    const QByteArray a = samples({100, -200, 300}), b = samples({-32768, 5});
    mic->feed(a);
    // The level is the largest magnitude in the latest chunk over 32768, here about 0.009. The
    // quieter negative sample, -200, counts as 200.
    EXPECT_DOUBLE_EQ(wait(service->getAmplitude()), 300 / 32768.0);
    mic->feed(b);
    EXPECT_DOUBLE_EQ(wait(service->getAmplitude()), 1.0);
    EXPECT_DOUBLE_EQ(service->sessionPeakLevel, 1.0);
    // The session receives the same bytes as the file, in the order they were fed.
    EXPECT_EQ(realtime.audio, a + b);

    EXPECT_EQ(wait(service->stopRecording()), path);
    QFile wav(*path);
    ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray bytes = wav.readAll();
    // The header has to state the real data length, three samples and two samples at two bytes
    // each: 6 + 4 = 10.
    EXPECT_EQ(bytes.left(44), AudioRecorderService::buildPcmWavHeader(a.size() + b.size()));
    EXPECT_EQ(bytes.mid(44), a + b);
    // During the capture the samples collect in a .pcm file beside the WAV; after a good stop none
    // may remain.
    EXPECT_FALSE(QFile::exists(*path + QStringLiteral(".pcm")));
    EXPECT_EQ(realtime.calls.last(), QStringLiteral("finish"));
}

TEST_F(AudioRecorderServiceTest, RealtimeStartFailureFallsBackToAacWithTheSameName) {
    settings.chooseRealtime();
    realtime.failStart = true;
    const auto path = wait(service->startRecording(std::nullopt, true));
    ASSERT_TRUE(path);
    ASSERT_TRUE(path->endsWith(QStringLiteral(".m4a")));
    // A session that failed to start is still aborted before the recorder falls back to a file.
    EXPECT_TRUE(realtime.calls.contains(QStringLiteral("abort")));
    // Cutting the four characters of ".m4a" gives the name both attempts share, so the leftovers
    // of the streamed attempt can be looked for.
    const QString base = path->chopped(4);
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".wav")));
    EXPECT_FALSE(QFile::exists(base + QStringLiteral(".wav.pcm")));
    EXPECT_EQ(recordingsFiles(), QStringList{QFileInfo(*path).fileName()});
}

TEST_F(AudioRecorderServiceTest, RealtimeCaptureWithoutAudioLeavesNothing) {
    settings.chooseRealtime();
    ASSERT_TRUE(wait(service->startRecording(std::nullopt, true)));
    // Nothing was fed, so the raw capture is empty and writePcmWav's refusal becomes lastError.
    // The session is then aborted and not finished, as there is no recording for its text to
    // belong to.
    EXPECT_FALSE(wait(service->stopRecording()));
    EXPECT_EQ(service->lastError, QStringLiteral("No audio data was captured"));
    EXPECT_EQ(service->lastFailure, RecorderFailure::noAudio);
    EXPECT_EQ(realtime.calls.last(), QStringLiteral("abort"));
    EXPECT_TRUE(recordingsFiles().isEmpty());
}

TEST_F(AudioRecorderServiceTest, FileLevelsMapDecibelsToZeroToOne) {
    ASSERT_TRUE(wait(service->startRecording()));
    // The scale runs from -160 dB to 0 dB, so -80 dB gives (-80 + 160) / 160 = 0.5. Finite values
    // beyond the ends are clamped, as 6 dB to 1, while NaN and both infinities count as silence,
    // so positive infinity gives 0 and not 1.
    const struct {
        double db;
        double level;
    } cases[] = {{-160, 0}, {-200, 0}, {-80, 0.5}, {0, 1}, {6, 1}, {std::nan(""), 0},
                 {-std::numeric_limits<double>::infinity(), 0}, {std::numeric_limits<double>::infinity(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.db);
        mic->amplitudeDb = c.db;
        EXPECT_DOUBLE_EQ(wait(service->getAmplitude()), c.level);
    }
    // The peak stays at the loudest level seen, although the last cases read 0.
    EXPECT_DOUBLE_EQ(service->sessionPeakLevel, 1.0);
    wait(service->stopRecording());
    EXPECT_TRUE(wait(service->startRecording()));
    EXPECT_DOUBLE_EQ(service->sessionPeakLevel, 0.0) << "a start resets the peak";
}

TEST_F(AudioRecorderServiceTest, LevelTestEndsBeforeARecordingStarts) {
    MicrophoneLevelTestSession* session = wait(service->startMicrophoneLevelTest());
    ASSERT_NE(session, nullptr);
    // The spy is attached before the recording starts, because that start is what ends the
    // session.
    QSignalSpy ended(session, &MicrophoneLevelTestSession::ended);
    EXPECT_EQ(wait(service->startMicrophoneLevelTest()), nullptr) << "one test at a time";
    EXPECT_TRUE(wait(service->startRecording()));
    EXPECT_EQ(ended.count(), 1);
    // The recording's start stops the test stream by itself and then opens the microphone, in this
    // order; the caller need not end the test first.
    EXPECT_EQ(mic->calls, (QStringList{"startStream", "stop", "start"}));
}

TEST_F(AudioRecorderServiceTest, LevelTestStoppedDuringItsPermissionCheckGivesTheMicrophoneBack) {
    mic->holdPermission = true;
    auto start = service->startMicrophoneLevelTest();
    // The stop arrives while the start is suspended at the permission check. Both tasks are kept
    // unawaited until the release, and the start must then notice the stop and open no stream.
    auto stop = service->stopMicrophoneLevelTest();
    mic->holdPermission = false;
    mic->release();
    EXPECT_EQ(wait(std::move(start)), nullptr);
    wait(std::move(stop));
    EXPECT_FALSE(mic->recording);
    EXPECT_FALSE(mic->calls.contains(QStringLiteral("startStream")));
}

TEST_F(AudioRecorderServiceTest, MicrophoneThatCannotBeReleasedBlocksTheNextStartUntilItIs) {
    ASSERT_NE(wait(service->startMicrophoneLevelTest()), nullptr);
    // Releasing tries a stop first and falls back to a cancel. With both refused, lastError
    // carries the two reasons joined.
    mic->failStop = mic->failCancel = true;
    EXPECT_THROW(wait(service->stopMicrophoneLevelTest()), RecorderFailureError);
    EXPECT_EQ(service->lastError,
              QStringLiteral("Could not release the microphone: stop refused; cancel failed: cancel refused"));
    EXPECT_EQ(service->lastFailure, RecorderFailure::microphoneNotReleased);
    EXPECT_FALSE(wait(service->startRecording()));
    mic->failCancel = false;
    // The stop still refuses here; a cancel that succeeds is enough to free the microphone.
    EXPECT_TRUE(wait(service->startRecording())) << "the release is retried and then succeeds";
}

TEST_F(AudioRecorderServiceTest, AFileNotFinishedAndAMicrophoneNotOpenedAreToldByTheirCause) {
    ASSERT_TRUE(wait(service->startRecording()));
    mic->failStop = true;
    // A refused stop of a file recording gives an empty result and notSaved, where the level
    // test's stop above throws.
    EXPECT_FALSE(wait(service->stopRecording()));
    EXPECT_EQ(service->lastError, QStringLiteral("stop refused"));
    EXPECT_EQ(service->lastFailure, RecorderFailure::notSaved);

    mic->failStop = false;
    mic->recording = false;  // the refused stop left the fake microphone running
    mic->startErrorCode = QStringLiteral("Other");
    // The error code that startRecording throws to its caller is turned into a null session and
    // captureFailed here.
    EXPECT_EQ(wait(service->startMicrophoneLevelTest()), nullptr);
    EXPECT_EQ(service->lastFailure, RecorderFailure::captureFailed);
}

TEST_F(AudioRecorderServiceTest, RecordingStoppedReportReachesTheCallback) {
    std::optional<QString> seenPath;
    // A duration of -1 cannot be mistaken for the reported 12, so the check proves that the
    // callback ran.
    int seenDuration = -1;
    service->recordingStoppedCallback = [&](std::optional<QString> path, int duration) {
        seenPath = path;
        seenDuration = duration;
    };
    service->onRecordingStopped(QStringLiteral("/r/a.m4a"), 12);
    EXPECT_EQ(seenPath, QStringLiteral("/r/a.m4a"));
    EXPECT_EQ(seenDuration, 12);
}

// What the hotkey's press and release pass on: a file recording is readied and its audio
// ended ahead of the stop; a realtime capture, which writes no encoded file, is left to
// its own start and stop.
TEST_F(AudioRecorderServiceTest, AFileRecordingIsReadiedAheadAndItsAudioEndedBeforeItsStop) {
    wait(service->prepareRecording());
    service->endCapture();  // nothing records yet
    EXPECT_EQ(mic->calls, QStringList{"prepare"});
    // Streaming is asked for, but the settings have not chosen the realtime engine, so this
    // remains a file recording.
    const auto path = wait(service->startRecording(std::nullopt, true));
    ASSERT_TRUE(path);
    service->endCapture();
    EXPECT_EQ(wait(service->stopRecording()), path);
    EXPECT_EQ(mic->calls, (QStringList{"prepare", "start", "endCapture", "stop"}));
}

TEST_F(AudioRecorderServiceTest, ARealtimeCaptureIsNeitherReadiedAheadNorEndedBeforeItsStop) {
    settings.chooseRealtime();
    wait(service->prepareRecording());
    const auto wav = wait(service->startRecording(std::nullopt, true));
    ASSERT_TRUE(wav);
    ASSERT_TRUE(wav->endsWith(QStringLiteral(".wav")));
    // The stop needs some audio to save: an empty capture would return no path, and the comparison
    // below would fail for the wrong reason.
    mic->feed(samples({100, -200, 300}));
    service->endCapture();
    EXPECT_EQ(mic->calls, QStringList{"startStream"});
    EXPECT_EQ(wait(service->stopRecording()), wav);
    EXPECT_EQ(mic->calls, (QStringList{"startStream", "stop"}));
}

}  // namespace
}  // namespace quillora::test

namespace quillora::test {

TEST_F(AudioRecorderServiceTest, RecordingsWithoutADeviceOfTheirOwnUseTheChosenMicrophone) {
    // The device in the settings is a fallback, used when the caller passes none.
    settings.inputDevice = AudioInputDevice{QStringLiteral("mic-2"), QStringLiteral("Second")};
    ASSERT_TRUE(wait(service->startRecording()).has_value());
    ASSERT_TRUE(mic->lastConfig && mic->lastConfig->device);
    EXPECT_EQ(mic->lastConfig->device->id, "mic-2");
    wait(service->stopRecording());
    // A caller's own device still wins.
    ASSERT_TRUE(wait(service->startRecording(AudioInputDevice{QStringLiteral("mic-1"), QStringLiteral("Desk")})));
    EXPECT_EQ(mic->lastConfig->device->id, "mic-1");
}

}  // namespace quillora::test
