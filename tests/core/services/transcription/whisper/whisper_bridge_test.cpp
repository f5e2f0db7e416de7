/*
 * Checks how WhisperBridge turns an audio file into text, using a stub library that records what
 * it was given and can be told to fail. In a typical test the audio helper writes a file,
 * transcribe or failure runs the bridge to its end, and the test then reads the stub and the two
 * path lists to see which route was taken. Other tests use WhisperLibrary directly: which
 * candidate paths load, what is reported when none does, and how a failed load is remembered.
 * Tests with several runs put the stub's settings back before the next step.
 */
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/storage/platform_directories.h"
#include "core/services/transcription/whisper/whisper_exception.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "support/task_waiter.h"
#include "wav_fixture.h"
#include "whisper_stub_control.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// A bridge over the stand-in library, models in a temporary folder and a converter that
// writes a real WAV beside the input and records what it was asked.
class WhisperBridgeTest : public ::testing::Test {
protected:
    WhisperBridgeTest() {
        library = std::make_shared<WhisperLibrary>(QStringList{WhisperStubControl::path()});
        WhisperBridge::WavConverter converter;
        // The path is taken by value, so the coroutine frame holds its own copy.
        converter.convert = [this](QString input) -> QCoro::Task<std::optional<QString>> {
            converted.append(input);
            // An empty optional stands for a failed conversion, which the bridge turns into its
            // own error message.
            if (!conversionWorks) co_return std::nullopt;
            // Only the last extension is replaced, so speech.m4a gives speech_whisper.wav in the
            // same folder.
            const QString out = dir.filePath(QFileInfo(input).completeBaseName() + "_whisper.wav");
            // Two samples, where the default recording has three, so the sample count the stub saw
            // tells which file was read.
            WavFixture::write(out, WavFixture::mono16k(WavFixture::samples({8192, -8192})));
            co_return out;
        };
        // The path is recorded before the file goes, so a test can check both that cleanup was
        // asked for and that the file is gone.
        converter.cleanup = [this](const QString& path) {
            cleaned.append(path);
            QFile::remove(path);
        };
        const QString models = dir.path();
        bridge = std::make_unique<WhisperBridge>(library, [models] { return models; }, converter);
    }

    // The file goes into the same temporary folder as the models, and a second call with the same
    // name overwrites the first file.
    QString audio(const QString& name, const QByteArray& bytes = WavFixture::mono16k(WavFixture::samples({16384, -16384, 0}))) {
        const QString path = dir.filePath(name);
        WavFixture::write(path, bytes);
        return path;
    }
    QString transcribe(const QString& path, const QString& language = {}) {
        return TaskWaiter::wait(bridge->transcribe(path, language, WhisperModel::base)).text;
    }
    // Runs a transcription that should fail and returns the exception's message. A run that
    // succeeds returns a marker text instead, so comparing the result with an expected message
    // still fails. Exceptions of another type pass through to the test.
    QString failure(const QString& path, const QString& language = {}) {
        try {
            transcribe(path, language);
        } catch (const WhisperException& e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }

    // Declared ahead of the library and the bridge, so it is built before them and destroyed after
    // them.
    WhisperStubControl stub;
    QTemporaryDir dir;
    std::shared_ptr<WhisperLibrary> library;
    std::unique_ptr<WhisperBridge> bridge;
    // Tests set this to false to make the converter answer nothing.
    bool conversionWorks = true;
    QStringList converted;
    QStringList cleaned;
};

// No model file is written here: the bridge hands the path on and the stub accepts it. The run
// must free its context, and a WAV already in the engine's format must not go through the
// converter.
TEST_F(WhisperBridgeTest, RunsTheModelOverTheWavSamples) {
    EXPECT_EQ(transcribe(audio("note.wav"), "sk"), "stub text");
    EXPECT_EQ(stub.lastModelPath(), dir.filePath("ggml-base.bin"));
    EXPECT_EQ(stub.lastLanguage(), "sk");
    EXPECT_EQ(stub.lastTranslate(), 0);
    EXPECT_EQ(stub.lastProcessors(), 1);
    EXPECT_TRUE(stub.defaultsIntact());
    ASSERT_EQ(stub.lastSampleCount(), 3);
    // Samples arrive as floats scaled by 32768: 16384 becomes 0.5 and -16384 becomes -0.5.
    EXPECT_FLOAT_EQ(stub.lastSample(0), 0.5f);
    EXPECT_FLOAT_EQ(stub.lastSample(1), -0.5f);
    EXPECT_EQ(stub.liveContexts(), 0);
    EXPECT_TRUE(converted.isEmpty());
}

TEST_F(WhisperBridgeTest, EmptyLanguageLetsTheEngineDetect) {
    transcribe(audio("note.wav"), QString());
    EXPECT_EQ(stub.lastLanguage(), "auto");
}

// The empty segment keeps its own line, which gives the two newlines in a row, and the space in
// front of the last segment survives inside the joined text.
TEST_F(WhisperBridgeTest, SegmentsAreJoinedLineByLineAndTrimmed) {
    stub.setSegments({"Prvá veta.", "", " tretia"});
    EXPECT_EQ(transcribe(audio("note.wav")), "Prvá veta.\n\n tretia");
}

// The upper-case extension must still count as WAV. The M4A holds plain text, so it would fail the
// header check if the bridge read it directly instead of the converter's output.
TEST_F(WhisperBridgeTest, OnlyNonWavFilesAreConverted) {
    const QString upperWav = audio("DICTATION.WAV");
    transcribe(upperWav);
    EXPECT_TRUE(converted.isEmpty());

    const QString m4a = audio("quillora_x.M4A", "not a wav at all");
    EXPECT_EQ(transcribe(m4a), "stub text");
    EXPECT_EQ(converted, QStringList{m4a});
    ASSERT_EQ(cleaned.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(cleaned.first()));
    EXPECT_EQ(stub.lastSampleCount(), 2);  // the converted file's samples
}

// A WAV file is judged by its header: only 16 kHz mono 16-bit integer PCM reaches the
// engine as it is; anything else would be read as the wrong samples.
TEST_F(WhisperBridgeTest, WavFilesInAnotherFormatAreConvertedFirst) {
    const auto fmt = [](quint16 tag, quint16 channels, quint32 rate, quint16 bits) {
        // Bytes per frame: 2 channels of 16 bits give 4, so at 44100 Hz the byte rate below
        // becomes 176400.
        const quint16 align = quint16(channels * bits / 8);
        return WavFixture::chunk("fmt ", QByteArray::fromRawData(reinterpret_cast<const char*>(&tag), 2) +
                                             QByteArray::fromRawData(reinterpret_cast<const char*>(&channels), 2) +
                                             WavFixture::le32(rate) + WavFixture::le32(rate * align) +
                                             QByteArray::fromRawData(reinterpret_cast<const char*>(&align), 2) +
                                             QByteArray::fromRawData(reinterpret_cast<const char*>(&bits), 2));
    };
    const QByteArray pcm = WavFixture::samples({1000, -1000, 2000, -2000});
    // The first case is the control that goes straight to the engine. The others mostly change one
    // or two format fields. In the float case the data is doubled, so 16 bytes make four whole
    // 32-bit samples. In the last case the odd "abc" payload is padded, so the reader has to step
    // over the pad byte to find the format chunk behind it.
    const struct {
        const char* what;
        QByteArray wav;
        bool converted;
    } cases[] = {
        {"16 kHz mono 16-bit", WavFixture::mono16k(pcm), false},
        {"44.1 kHz stereo", WavFixture::riff(fmt(1, 2, 44100, 16) + WavFixture::chunk("data", pcm)), true},
        {"16 kHz stereo", WavFixture::riff(fmt(1, 2, 16000, 16) + WavFixture::chunk("data", pcm)), true},
        {"48 kHz mono", WavFixture::riff(fmt(1, 1, 48000, 16) + WavFixture::chunk("data", pcm)), true},
        {"16 kHz mono 8-bit", WavFixture::riff(fmt(1, 1, 16000, 8) + WavFixture::chunk("data", pcm)), true},
        {"16 kHz mono float", WavFixture::riff(fmt(3, 1, 16000, 32) + WavFixture::chunk("data", pcm + pcm)), true},
        {"format after a LIST chunk", WavFixture::riff(WavFixture::chunk("LIST", "abc") + fmt(1, 2, 22050, 16) +
                                                       WavFixture::chunk("data", pcm)), true},
    };
    for (const auto& c : cases) {
        // The cases share one fixture and one file name, so what the previous case recorded must
        // go first.
        converted.clear();
        cleaned.clear();
        const QString input = audio(QStringLiteral("import.wav"), c.wav);
        EXPECT_EQ(transcribe(input), "stub text") << c.what;
        EXPECT_EQ(converted, c.converted ? QStringList{input} : QStringList{}) << c.what;
        // The engine got the converted file's two samples, or the original's four.
        EXPECT_EQ(stub.lastSampleCount(), c.converted ? 2 : 4) << c.what;
        EXPECT_EQ(cleaned.size(), c.converted ? 1 : 0) << c.what;
        // Cleanup is for the converted copy; the user's own file has to survive both routes.
        EXPECT_TRUE(QFileInfo::exists(input)) << c.what;
    }
}

// 43 bytes is one less than the 44-byte header of a plain PCM WAV, so the size check answers. 64
// bytes pass that check and fail on the missing markers instead. Neither file is handed to the
// converter, unlike a WAV with a readable header in another format.
TEST_F(WhisperBridgeTest, AWavWithoutAReadableHeaderIsReportedNotConverted) {
    EXPECT_EQ(failure(audio("short.wav", QByteArray(43, 'R'))), "Invalid WAV file: too small");
    EXPECT_EQ(failure(audio("noriff.wav", QByteArray(64, 'x'))), "Invalid WAV file: missing RIFF/WAVE header");
    EXPECT_TRUE(converted.isEmpty());
}

// The converter still works during the first call, so that message must come from the check on the
// input file. It is switched off only for the second call, whose input exists.
TEST_F(WhisperBridgeTest, ConversionProblemsFailBeforeTheEngine) {
    const QString missing = dir.filePath("gone.m4a");
    EXPECT_EQ(failure(missing), "Input audio file not found: " + missing);
    conversionWorks = false;
    EXPECT_EQ(failure(audio("x.ogg", "ogg")), "Failed to convert audio to WAV. Is FFmpeg available?");
    EXPECT_EQ(stub.runs(), 0);
}

// Three failures at different depths: the engine's run returns an error, no context can be
// created, and the WAV has no samples. After each of them no context may be left alive, and the
// first two must also clean up their converted file.
TEST_F(WhisperBridgeTest, FailedRunsReleaseTheContextAndTheTemporaryWav) {
    stub.setFullResult(3);
    const QString m4a = audio("speech.m4a", "aac");
    EXPECT_EQ(failure(m4a), "failed to process audio");
    EXPECT_EQ(stub.liveContexts(), 0);
    ASSERT_EQ(cleaned.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(cleaned.first()));

    // The run result goes back to success, so the next failure can come only from creating the
    // context.
    stub.setFullResult(0);
    stub.setInitFails(true);
    const QString noContext = failure(m4a);
    EXPECT_TRUE(noContext.contains("null")) << noContext.toStdString();
    EXPECT_EQ(cleaned.size(), 2);
    EXPECT_EQ(stub.liveContexts(), 0);

    stub.setInitFails(false);
    // An empty payload still makes a file of 12 + 24 + 8 = 44 bytes. It passes the size check, and
    // its empty data chunk is reported as if there were none.
    EXPECT_EQ(failure(audio("bad.wav", WavFixture::mono16k({}))), "Invalid WAV file: no data chunk found");
    EXPECT_EQ(stub.liveContexts(), 0);
}

// The temporary folder is shared with other programs, so the listing is compared with the one
// taken at the start rather than with an empty list.
TEST_F(WhisperBridgeTest, NoRunLeavesItsPcmFileBehind) {
    const QDir temporary(PlatformDirectories::temporary());
    const QStringList before = temporary.entryList({QStringLiteral("output-*.pcm")}, QDir::Files);
    transcribe(audio("one.wav"));
    stub.setFullResult(2);
    failure(audio("two.wav"));
    stub.setFullResult(0);
    stub.setInitFails(true);
    failure(audio("three.wav"));
    EXPECT_EQ(temporary.entryList({QStringLiteral("output-*.pcm")}, QDir::Files), before);
    // The successful run and the failing one count; the third attempt never gets a context, so it
    // does not reach the engine.
    EXPECT_EQ(stub.runs(), 2);
}

// A directory function that yields an empty path makes getPath throw, so no path is built from the
// bare file name.
TEST_F(WhisperBridgeTest, PathsComeFromTheModelDirectory) {
    EXPECT_EQ(bridge->getPath(WhisperModel::largeV3Turbo), dir.filePath("ggml-large-v3-turbo.bin"));
    WhisperBridge homeless(library, [] { return QString(); });
    EXPECT_THROW(homeless.getPath(WhisperModel::base), WhisperException);
}

// The first call tries to load and reports the loader's reason. The object remembers the failure,
// so the second call gives the short message instead.
TEST(WhisperLibrary, AMissingLibraryFailsOnceWithItsReasonThenAtOnce) {
    WhisperLibrary library(QStringList{"/nonexistent/libwhisper.so"});
    try {
        library.api();
        ADD_FAILURE() << "loaded";
    } catch (const WhisperException& e) {
        EXPECT_TRUE(e.message().startsWith("error loading libwhisper: ")) << e.message().toStdString();
    }
    try {
        library.api();
        ADD_FAILURE() << "loaded";
    } catch (const WhisperException& e) {
        EXPECT_EQ(e.message(), "libwhisper is not loaded!");
    }
}

// This library opens but lacks a needed function. The message has to name that function, and a
// later call must not hand out a half-filled table.
TEST(WhisperLibrary, ALibraryWithoutAFunctionIsNotUsed) {
    WhisperLibrary library(QStringList{WhisperStubControl::incompletePath()});
    try {
        library.api();
        ADD_FAILURE() << "loaded";
    } catch (const WhisperException& e) {
        EXPECT_TRUE(e.message().startsWith("error loading libwhisper: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("whisper_free")) << e.message().toStdString();
    }
    EXPECT_THROW(library.api(), WhisperException);
}

// A candidate that does not open is skipped without an error as long as a later one loads. In the
// default list a given path comes first with its outer spaces trimmed, then the program's folder,
// then its data folder.
TEST(WhisperLibrary, FirstCandidateThatOpensWins) {
    WhisperLibrary library(QStringList{"/nonexistent/libwhisper.so", WhisperStubControl::path()});
    EXPECT_NE(library.api().fullParallel, nullptr);
    const QStringList defaults = WhisperLibrary::defaultCandidates(" /opt/w/libwhisper.so ", "/app");
    EXPECT_EQ(defaults.value(0), "/opt/w/libwhisper.so");
    EXPECT_EQ(defaults.value(1), "/app/libwhisper.so");
    EXPECT_EQ(defaults.value(2), "/app/data/libwhisper.so");
    EXPECT_EQ(WhisperLibrary::defaultCandidates("", "/app").value(0), "/app/libwhisper.so");
}

// The settings ask this before they make Whisper the engine: a library that api() would
// refuse must not count as there, and the answer stays the same on a second question.
TEST(WhisperLibrary, TheRuntimeIsThereOnlyWhenItsLibraryBinds) {
    const struct {
        QStringList candidates;
        bool available;
    } cases[] = {
        {{"/nonexistent/libwhisper.so"}, false},
        {{WhisperStubControl::incompletePath()}, false},
        {{WhisperStubControl::otherReleasePath()}, false},
        {{WhisperStubControl::unversionedPath()}, false},
        {{"/nonexistent/libwhisper.so", WhisperStubControl::path()}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.candidates.join(", ").toStdString());
        // A new WhisperLibrary for each case, because a failed load is remembered by the object.
        WhisperBridge bridge(std::make_shared<WhisperLibrary>(c.candidates), [] { return QDir::tempPath(); });
        EXPECT_EQ(bridge.runtimeAvailable(), c.available);
        EXPECT_EQ(bridge.runtimeAvailable(), c.available);
    }
    WhisperLibrary missing(QStringList{"/nonexistent/libwhisper.so"});
    EXPECT_FALSE(missing.available());
    // Asking first does not change the outcome: api() still throws after available() has answered
    // false.
    EXPECT_THROW(missing.api(), WhisperException);
    // A bridge that only answers paths cannot run anything.
    EXPECT_FALSE(WhisperBridge(nullptr, [] { return QDir::tempPath(); }).runtimeAvailable());
}

// The recording is valid, so the missing library is the only thing left to fail on. The caller
// gets the same message as after a failed load.
TEST_F(WhisperBridgeTest, ABridgeWithoutLibraryCannotTranscribe) {
    WhisperBridge pathsOnly(nullptr, [this] { return dir.path(); });
    try {
        TaskWaiter::wait(pathsOnly.transcribe(audio("n.wav"), "en", WhisperModel::tiny));
        ADD_FAILURE() << "transcribed";
    } catch (const WhisperException& e) {
        EXPECT_EQ(e.message(), "libwhisper is not loaded!");
    }
}

}  // namespace
}  // namespace quillora::test
