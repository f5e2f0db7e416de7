// The real whisper.cpp library, built from the pinned source into the data folder, run
// through the application's own loader with a weightless model.

#include "core/services/transcription/whisper/whisper.h"
#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_exception.h"
#include "core/services/transcription/whisper/whisper_library.h"
#include "on_device_engines_rig.h"
#include "support/task_waiter.h"
#include "wav_fixture.h"
#include "weightless_whisper_model.h"
#include "whisper_stub_control.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The library the application finds: the data folder beside the program.
std::shared_ptr<WhisperLibrary> shippedLibrary() {
    // The null first argument means that no path of the user's choice is put ahead of the
    // program's own folders.
    return std::make_shared<WhisperLibrary>(WhisperLibrary::defaultCandidates(QString(), QStringLiteral(QUILLORA_BIN_DIR)));
}

// One second of a quiet 440 Hz tone, 16 kHz mono 16-bit.
QByteArray toneWav() {
    QByteArray pcm;
    for (int i = 0; i < 16000; ++i) {
        // The peak of 3000 is about a tenth of the 16-bit range. One wave takes 16000 / 440, or
        // about 36 samples, so the first peak is near i = 9, where the value is 2999.
        const auto v = static_cast<qint16>(3000 * std::sin(2 * M_PI * 440 * i / 16000.0));
        char b[2];
        qToLittleEndian(v, b);
        pcm.append(b, 2);
    }
    return WavFixture::mono16k(pcm);
}

// Lines whisper.cpp logs, read through its own log hook of the loaded copy.
class WhisperLogTap {
public:
    // Opening the same file again gives the copy that is already in the process, so the hook set
    // here also sees what the bridge's runs log. The library should therefore be loaded before the
    // tap is made. The object passes its own address as the hook's user data and must stay in
    // place while the hook is set.
    explicit WhisperLogTap(const QString& libraryPath) : _library(libraryPath) {
        EXPECT_TRUE(_library.load()) << _library.errorString().toStdString();
        auto set = reinterpret_cast<whisper_abi::LogSetFn>(_library.resolve("whisper_log_set"));
        EXPECT_NE(set, nullptr);
        if (set) set(&WhisperLogTap::collect, this);
        _set = set;
    }
    // Takes the hook out before the members go, since the library would otherwise call back into a
    // destroyed object.
    ~WhisperLogTap() {
        if (_set) _set(nullptr, nullptr);
    }
    // Returns a copy made under the lock, so the caller can search it while more text arrives.
    QStringList lines() {
        QMutexLocker lock(&_mutex);
        return _lines;
    }

private:
    // Static because the library takes a plain C function pointer; the user data leads back to the
    // object. The lock covers messages logged from a thread other than the test's.
    static void collect(ggml_log_level, const char* text, void* self) {
        auto* tap = static_cast<WhisperLogTap*>(self);
        QMutexLocker lock(&tap->_mutex);
        tap->_lines.append(QString::fromUtf8(text));
    }

    QLibrary _library;
    // Stays null when the function was not found, and the destructor then has nothing to undo.
    whisper_abi::LogSetFn _set = nullptr;
    QMutex _mutex;
    QStringList _lines;
};

// A bridge over the real library with a recording ready in a temporary folder. It gets no
// converter, because the recording is already 16 kHz mono 16-bit. No model is written here, so a
// test that transcribes has to write one first.
class WhisperCppLibraryTest : public ::testing::Test {
protected:
    WhisperCppLibraryTest() {
        const QString models = dir.path();
        bridge = std::make_unique<WhisperBridge>(library, [models] { return models; });
        recording = dir.filePath(QStringLiteral("note.wav"));
        WavFixture::write(recording, toneWav());
    }

    WhisperTranscribeResult transcribe(const QString& language) {
        return TaskWaiter::wait(bridge->transcribe(recording, language, WhisperModel::tiny));
    }

    QTemporaryDir dir;
    // Set by its initializer before the constructor body runs, which is why the body can already
    // pass it to the bridge.
    std::shared_ptr<WhisperLibrary> library = shippedLibrary();
    std::unique_ptr<WhisperBridge> bridge;
    QString recording;
};

TEST_F(WhisperCppLibraryTest, TheShippedLibraryLoadsAndBindsEveryFunction) {
    const WhisperLibrary::Api& api = library->api();
    // Canonical paths resolve symbolic links, so a link and its target compare as the same file.
    EXPECT_EQ(QFileInfo(library->fileName()).canonicalFilePath(),
              QFileInfo(QStringLiteral(QUILLORA_DATA_DIR "/libwhisper.so")).canonicalFilePath());
    EXPECT_EQ(library->version(), QString::fromLatin1(whisper_abi::kBoundVersion));
    // The pointers have different types; casting them to one type lets a single loop check them
    // all.
    const void* functions[] = {reinterpret_cast<const void*>(api.contextDefaultParams),
                               reinterpret_cast<const void*>(api.fullDefaultParams),
                               reinterpret_cast<const void*>(api.initFromFileWithParams),
                               reinterpret_cast<const void*>(api.fullParallel),
                               reinterpret_cast<const void*>(api.fullNSegments),
                               reinterpret_cast<const void*>(api.fullGetSegmentText),
                               reinterpret_cast<const void*>(api.fullLangId),
                               reinterpret_cast<const void*>(api.langStr),
                               reinterpret_cast<const void*>(api.free)};
    for (const void* f : functions) EXPECT_NE(f, nullptr);

    // The defaults are read with the library's own layout: its documented values sit where
    // this build looks for them.
    const whisper_full_params defaults = api.fullDefaultParams(WHISPER_SAMPLING_GREEDY);
    // These fields lie at different places in the structure, so a shifted layout would most likely
    // show up as a wrong value in one of them.
    EXPECT_EQ(defaults.strategy, WHISPER_SAMPLING_GREEDY);
    EXPECT_FALSE(defaults.translate);
    ASSERT_NE(defaults.language, nullptr);
    EXPECT_STREQ(defaults.language, "en");
    EXPECT_EQ(defaults.n_max_text_ctx, 16384);
}

TEST_F(WhisperCppLibraryTest, TheChosenLanguageReachesTheLibrary) {
    WeightlessWhisperModel::write(bridge->getPath(WhisperModel::tiny));
    // Neither language is the library's default "en", so a language that got lost on the way would
    // show in the result.
    for (const char* language : {"de", "sk"}) {
        const WhisperTranscribeResult result = transcribe(QString::fromLatin1(language));
        // whisper_full answered 0 (a failure throws) and ran in the language it was given,
        // read back with whisper_full_lang_id and whisper_lang_str.
        EXPECT_EQ(result.language, language);
        EXPECT_EQ(result.text, "") << "a weightless model has nothing to say";
    }
}

TEST_F(WhisperCppLibraryTest, AutoLetsTheLibraryDetectTheLanguage) {
    WeightlessWhisperModel::write(bridge->getPath(WhisperModel::tiny));
    // Loads the library first, so that fileName() names the file that was really opened and the
    // tap attaches to that copy.
    library->api();
    WhisperLogTap tap(library->fileName());
    const WhisperTranscribeResult detected = transcribe(QString());
    EXPECT_FALSE(detected.language.isEmpty());
    EXPECT_TRUE(tap.lines().join(QString()).contains(QLatin1String("auto-detected language")))
        << tap.lines().join(QString()).toStdString();

    // The tap keeps collecting over both runs, so the second check compares the number of
    // detection messages before and after instead of looking for none.
    const int before = static_cast<int>(tap.lines().filter(QStringLiteral("auto-detected")).size());
    transcribe(QStringLiteral("de"));
    EXPECT_EQ(tap.lines().filter(QStringLiteral("auto-detected")).size(), before) << "a given language is not detected";
}

// Both files are longer than the 1000000 bytes that the service test below uses for a usable
// model, so their size does not give them away and the fault has to be found while loading. The
// service must then turn the engine's failure into a message and a code that ask for a new
// download.
TEST_F(WhisperCppLibraryTest, ABrokenModelFileIsReportedAsABrokenModel) {
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not a model", QByteArray(1200000, 'x')},
        // A whole header and vocabulary followed by a tensor the model does not have.
        {"unknown tensor", WeightlessWhisperModel::bytes(1200000) + QByteArray::fromHex("02000000" "0e000000" "00000000") +
                               QByteArray::fromHex("0a000000" "0a000000") + "no.such.tensor" + QByteArray(400, '\0')},
    };
    for (const auto& c : cases) {
        // Each case gets its own rig, so no model file or loaded state is carried over from the
        // case before.
        OnDeviceEnginesRig rig;
        // The function refers to the rig, which also holds the bridge, so the folder is there as
        // long as the rig keeps the bridge.
        rig.bridge = std::make_shared<WhisperBridge>(shippedLibrary(), [&rig] { return rig.dir.path(); });
        WavFixture::write(rig.bridge->getPath(WhisperModel::base), c.bytes);
        const TranscriptionException failure = rig.whisperFailure(QStringLiteral("sk"));
        EXPECT_EQ(failure.message(), "Whisper model is not loaded correctly. Try downloading it again.") << c.what;
        EXPECT_EQ(failure.errorPayload(), "code:modelDownloadRequired") << c.what;
        EXPECT_TRUE(failure.needsModelDownload()) << c.what;
    }
}

TEST_F(WhisperCppLibraryTest, TheServiceTranscribesLocallyThroughTheRealLibrary) {
    OnDeviceEnginesRig rig;
    rig.bridge = std::make_shared<WhisperBridge>(shippedLibrary(), [&rig] { return rig.dir.path(); });
    // Large enough to count as a whole model.
    WeightlessWhisperModel::write(rig.bridge->getPath(WhisperModel::base), 1000000);
    // Confirms that the padded file passes the service's own model check before the run relies on
    // it.
    EXPECT_TRUE(rig.modelUsable());
    WavFixture::write(rig.recording, toneWav());
    // The caller's three-letter code has to come back unchanged in the result, although the
    // library itself works with codes such as "de".
    const TranscriptionResult result = rig.whisper(QStringLiteral("deu"));
    EXPECT_EQ(result.provider, TranscriptionProvider::whisperLocal);
    EXPECT_EQ(result.language, "deu");
    EXPECT_EQ(result.text, "");
}

// One stub reports another version and the other reports none, so the messages differ. Both must
// name the version this build is bound to and carry the library cause, which tells callers that
// the fault is not in the model or the audio.
TEST(WhisperLibraryRelease, ALibraryOfAnotherReleaseIsRefusedByName) {
    const struct {
        QString path;
        const char* expected;
    } cases[] = {
        {WhisperStubControl::otherReleasePath(), "is whisper.cpp 1.8.0; this build is bound to the parameter layout"},
        {WhisperStubControl::unversionedPath(), "predates whisper.cpp 1.8.0"},
    };
    for (const auto& c : cases) {
        WhisperLibrary library(QStringList{c.path});
        try {
            library.api();
            ADD_FAILURE() << "bound " << c.path.toStdString();
        } catch (const WhisperException& e) {
            EXPECT_TRUE(e.message().startsWith("error loading libwhisper: ")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.expected))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(whisper_abi::kBoundVersion))) << e.message().toStdString();
            EXPECT_EQ(e.cause(), WhisperException::Cause::library);
        }
    }
}

// The library of the other release stands first in the list, where a user's own path would go.
// Refusing it must not end the search: the shipped library further down still has to load.
TEST(WhisperLibraryRelease, AnotherReleaseEarlierInTheSearchIsPassedOver) {
    WhisperLibrary library(WhisperLibrary::defaultCandidates(WhisperStubControl::otherReleasePath(),
                                                             QStringLiteral(QUILLORA_BIN_DIR)));
    // This call does the loading, so it comes before the file name and version are read.
    EXPECT_NE(library.api().fullParallel, nullptr);
    // The file name shows which candidate won, since a filled function table alone would not.
    EXPECT_EQ(QFileInfo(library.fileName()).fileName(), "libwhisper.so");
    EXPECT_EQ(library.version(), QString::fromLatin1(whisper_abi::kBoundVersion));
}

}  // namespace
}  // namespace quillora::test
