#include "core/services/transcription/whisper/whisper_exception.h"
#include "on_device_engines_rig.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

TEST(OnDeviceTranscriptionEngines, UsableModelNeedsAMillionBytes) {
    const struct {
        qint64 bytes;  // -1: no file
        bool usable;
    } cases[] = {{-1, false}, {0, false}, {999999, false}, {1000000, true}, {1000001, true}};
    for (const auto& c : cases) {
        OnDeviceEnginesRig rig;
        if (c.bytes >= 0) rig.placeModel(c.bytes);
        EXPECT_EQ(rig.modelUsable(), c.usable) << c.bytes;
    }
}

TEST(OnDeviceTranscriptionEngines, ModelCheckFollowsTheSetting) {
    OnDeviceEnginesRig rig;
    rig.placeModel(1000000, WhisperModel::largeV3);
    rig.settings.whisperLocalModel = QStringLiteral("base");
    EXPECT_FALSE(rig.modelUsable());
    rig.settings.whisperLocalModel = QStringLiteral("large");
    EXPECT_TRUE(rig.modelUsable());

    // A folder that cannot be found counts as no model.
    OnDeviceTranscriptionEngines homeless(rig.settings, std::make_shared<WhisperBridge>(nullptr, [] { return QString(); }),
                                          nullptr);
    EXPECT_FALSE(TaskWaiter::wait(homeless.isWhisperModelAvailable()));
}

TEST(OnDeviceTranscriptionEngines, TranscribesWithTheChosenModel) {
    OnDeviceEnginesRig rig;
    rig.settings.whisperLocalModel = QStringLiteral("small");
    rig.placeModel(1000000, WhisperModel::small);
    rig.stub.setSegments({" Dobrý deň. ", "Ako sa máte?"});
    const TranscriptionResult result = rig.whisper(QStringLiteral("sk"));
    EXPECT_EQ(result.text, "Dobrý deň. \nAko sa máte?");
    EXPECT_EQ(result.provider, TranscriptionProvider::whisperLocal);
    EXPECT_FALSE(result.isFallback);
    EXPECT_EQ(result.language, "sk");
    EXPECT_GE(result.durationMs, 0);
    EXPECT_EQ(rig.stub.lastModelPath(), rig.bridge->getPath(WhisperModel::small));
}

TEST(OnDeviceTranscriptionEngines, LanguageIsMappedForTheEngineButReportedAsGiven) {
    const struct {
        const char* given;
        const char* engine;  // what whisper.cpp receives
    } cases[] = {{"auto", "auto"}, {"", "auto"}, {"slk", "sk"}, {"deu", "de"}, {"en", "en"}};
    for (const auto& c : cases) {
        OnDeviceEnginesRig rig;
        rig.placeModel(1000000);
        const TranscriptionResult result = rig.whisper(QString::fromUtf8(c.given));
        EXPECT_EQ(rig.stub.lastLanguage(), c.engine) << c.given;
        EXPECT_EQ(result.language, c.given);
    }
}

TEST(OnDeviceTranscriptionEngines, EachFailureHasItsText) {
    enum class Setup { noAudio, emptySetting, noDirectory, noModel, shortModel, runFails, initFails, badWav, noLibrary };
    const struct {
        Setup setup;
        QString message;
        bool needsDownload;
    } cases[] = {
        {Setup::noAudio, "Audio súbor neexistuje: ", false},
        {Setup::emptySetting, "Whisper model nie je nastavený. Stiahnite model v nastaveniach.", false},
        {Setup::noDirectory, "Nepodarilo sa nájsť Whisper model: the application-support directory is unavailable", false},
        {Setup::noModel, "Whisper model \"medium\" nie je stiahnutý. Stiahnite ho v nastaveniach.", true},
        {Setup::shortModel, "Whisper model je poškodený. Stiahnite ho znova v nastaveniach.", true},
        // Chosen by the engine's cause, not by words in its text: a failed run is no format
        // problem, a malformed WAV is, and a library path may contain any word.
        {Setup::runFails, "Whisper chyba: failed to process audio", false},
        {Setup::initFails, "Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.", true},
        {Setup::badWav, "Nepodporovaný formát audio súboru.", false},
        {Setup::noLibrary, "Whisper chyba: error loading libwhisper: ", false},
    };
    for (const auto& c : cases) {
        OnDeviceEnginesRig rig;
        rig.settings.whisperLocalModel = QStringLiteral("medium");
        rig.placeModel(1000000, WhisperModel::medium);
        QString path;
        std::unique_ptr<OnDeviceTranscriptionEngines> own;
        switch (c.setup) {
        case Setup::noAudio: path = rig.dir.filePath("gone.wav"); break;
        case Setup::emptySetting: rig.settings.whisperLocalModel = QStringLiteral("  "); break;
        case Setup::noDirectory:
            rig.bridge = std::make_shared<WhisperBridge>(nullptr, []() -> QString { return {}; });
            break;
        case Setup::noModel: QFile::remove(rig.bridge->getPath(WhisperModel::medium)); break;
        case Setup::shortModel: rig.placeModel(999999, WhisperModel::medium); break;
        case Setup::runFails: rig.stub.setFullResult(-1); break;
        case Setup::initFails: rig.stub.setInitFails(true); break;
        case Setup::badWav:
            path = rig.dir.filePath("bad.wav");
            WavFixture::write(path, WavFixture::mono16k({}));
            break;
        case Setup::noLibrary: {
            const QString models = rig.dir.path();
            rig.bridge = std::make_shared<WhisperBridge>(
                std::make_shared<WhisperLibrary>(QStringList{"/nonexistent/audio/null/libwhisper.so"}), [models] { return models; });
            break;
        }
        }
        const TranscriptionException failure = rig.whisperFailure(QStringLiteral("auto"), path);
        EXPECT_TRUE(failure.message().startsWith(c.message)) << failure.message().toStdString();
        EXPECT_EQ(failure.needsModelDownload(), c.needsDownload) << c.message.toStdString();
        EXPECT_EQ(failure.errorPayload() == "code:modelDownloadRequired", c.needsDownload) << c.message.toStdString();
        EXPECT_EQ(rig.stub.liveContexts(), 0);
    }
}

// The engine's own cause decides, whatever words its text happens to contain.
TEST(OnDeviceTranscriptionEngines, EngineFailuresAreDescribedByTheirCause) {
    using Cause = WhisperException::Cause;
    const struct {
        Cause cause;
        const char* text;
        const char* message;
        bool needsDownload;
    } cases[] = {
        {Cause::library, "error loading libwhisper: /opt/audio/null/libwhisper.so: wrong ELF format",
         "Whisper chyba: error loading libwhisper: /opt/audio/null/libwhisper.so: wrong ELF format", false},
        {Cause::model, "whisper context is null: the model file could not be loaded",
         "Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.", true},
        {Cause::conversion, "Failed to convert audio to WAV. Is FFmpeg available?", "Nepodporovaný formát audio súboru.", false},
        {Cause::audio, "Invalid WAV file: too small", "Nepodporovaný formát audio súboru.", false},
        {Cause::memory, "out of memory during the Whisper run", "Nedostatok pamäte pre Whisper. Skúste menší model.", false},
        {Cause::run, "failed to process audio", "Whisper chyba: failed to process audio", false},
        {Cause::files, "Could not write /tmp/null_audio/output-1.pcm: No space left on device",
         "Whisper chyba: Could not write /tmp/null_audio/output-1.pcm: No space left on device", false},
        // Without a cause the text is all there is to go by.
        {Cause::other, "bad codec", "Nepodporovaný formát audio súboru.", false},
    };
    for (const auto& c : cases) {
        bool needsDownload = !c.needsDownload;
        const WhisperException failure(QString::fromUtf8(c.text), c.cause);
        EXPECT_EQ(OnDeviceTranscriptionEngines::describeWhisperFailure(failure, &needsDownload), QString::fromUtf8(c.message))
            << c.text;
        EXPECT_EQ(needsDownload, c.needsDownload) << c.text;
    }
}

TEST(OnDeviceTranscriptionEngines, FailureDescriptionsAreClassifiedInOrder) {
    const struct {
        const char* description;
        const char* message;
        bool needsDownload;
    } cases[] = {
        {"Null check operator used on a null value", "Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.", true},
        {"NoSuchMethodError: whisper_x", "Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.", true},
        {"null audio memory", "Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.", true},
        {"Out of MEMORY", "Nedostatok pamäte pre Whisper. Skúste menší model.", false},
        {"allocation failed for audio", "Nedostatok pamäte pre Whisper. Skúste menší model.", false},
        {"bad Format", "Nepodporovaný formát audio súboru.", false},
        {"unknown codec", "Nepodporovaný formát audio súboru.", false},
        {"failed to process audio", "Nepodporovaný formát audio súboru.", false},
        {"libwhisper is not loaded!", "Whisper chyba: libwhisper is not loaded!", false},
    };
    for (const auto& c : cases) {
        bool needsDownload = !c.needsDownload;
        EXPECT_EQ(OnDeviceTranscriptionEngines::describeWhisperFailure(QString::fromUtf8(c.description), &needsDownload),
                  QString::fromUtf8(c.message))
            << c.description;
        EXPECT_EQ(needsDownload, c.needsDownload) << c.description;
    }
}

TEST(OnDeviceTranscriptionEngines, ParakeetAnswersTrimmedAndWrapsItsOwnFailures) {
    OnDeviceEnginesRig rig;
    const TranscriptionResult result = TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en")));
    EXPECT_EQ(result.text, "parakeet words");
    EXPECT_EQ(result.provider, TranscriptionProvider::parakeetLocal);
    EXPECT_EQ(result.language, "en");
    EXPECT_FALSE(result.isFallback);
    EXPECT_EQ(rig.parakeet.paths, QStringList{rig.recording});

    rig.parakeet.answer = []() -> QString { throw ParakeetException(QStringLiteral("Server did not start within 60s")); };
    try {
        TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en")));
        ADD_FAILURE() << "no failure";
    } catch (const TranscriptionException& e) {
        EXPECT_EQ(e.message(), "Parakeet chyba: Server did not start within 60s");
    }
    // Anything else passes unchanged.
    rig.parakeet.answer = []() -> QString { throw std::runtime_error("socket closed"); };
    EXPECT_THROW(TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en"))), std::runtime_error);
}

TEST(OnDeviceTranscriptionEngines, MissingParakeetSaysSo) {
    OnDeviceEnginesRig rig;
    rig.parakeetMissing = true;
    try {
        TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en")));
        ADD_FAILURE() << "no failure";
    } catch (const TranscriptionException& e) {
        EXPECT_TRUE(e.message().startsWith("Parakeet chyba: ")) << e.message().toStdString();
    }
}

// The whole road: a cloud engine fails on the loopback server and the model on disk stands in.
TEST(LocalFallback, CloudFailureWithAUsableModelAnswersLocally) {
    const struct {
        qint64 modelBytes;  // -1: no file
        bool fallsBack;
    } cases[] = {{1000000, true}, {999999, false}, {-1, false}};
    for (const auto& c : cases) {
        OnDeviceEnginesRig rig;
        rig.settings.provider = TranscriptionProvider::groq;
        if (c.modelBytes >= 0) rig.placeModel(c.modelBytes);
        rig.server.respondAlways(SttProviderServer::whisperError(503, "overloaded"));
        rig.stub.setSegments({"lokálny prepis"});
        if (c.fallsBack) {
            const auto result = rig.transcribe();
            ASSERT_TRUE(result);
            EXPECT_EQ(result->text, "lokálny prepis");
            EXPECT_EQ(result->provider, TranscriptionProvider::whisperLocal);
            EXPECT_TRUE(result->isFallback);
            EXPECT_EQ(result->language, "auto");
        } else {
            EXPECT_EQ(rig.serviceFailure().errorPayload(), "code:serverError") << c.modelBytes;
            EXPECT_EQ(rig.stub.runs(), 0);
        }
        EXPECT_EQ(rig.server.requests().size(), 1);
    }
}

TEST(LocalFallback, FailingLocalRunAfterACloudFailurePropagatesTheLocalFailure) {
    OnDeviceEnginesRig rig;
    rig.settings.provider = TranscriptionProvider::openai;
    rig.placeModel(1000000);
    rig.server.respondAlways(SttProviderServer::whisperError(401, "bad key"));
    rig.stub.setInitFails(true);
    const TranscriptionException failure = rig.serviceFailure();
    EXPECT_EQ(failure.message(), "Whisper model nie je správne načítaný. Skúste ho stiahnuť znova.");
    EXPECT_EQ(failure.errorPayload(), "code:modelDownloadRequired");
}

TEST(LocalFallback, LocalEnginesNeverFallBack) {
    OnDeviceEnginesRig rig;
    rig.placeModel(1000000);
    rig.settings.provider = TranscriptionProvider::whisperLocal;
    rig.stub.setFullResult(1);
    EXPECT_EQ(rig.serviceFailure().message(), "Whisper chyba: failed to process audio");
    EXPECT_EQ(rig.stub.runs(), 1);

    rig.settings.provider = TranscriptionProvider::parakeetLocal;
    rig.stub.setFullResult(0);
    rig.parakeet.answer = []() -> QString { throw ParakeetException(QStringLiteral("no runtime")); };
    EXPECT_EQ(rig.serviceFailure().message(), "Parakeet chyba: no runtime");
    EXPECT_EQ(rig.stub.runs(), 1);
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

TEST(LocalFallback, MissingChosenModelAsksForADownload) {
    OnDeviceEnginesRig rig;
    rig.settings.provider = TranscriptionProvider::whisperLocal;
    rig.settings.whisperLocalModel = QStringLiteral("largeV3Turbo");
    EXPECT_EQ(rig.serviceFailure().errorPayload(), "code:modelDownloadRequired");
}

}  // namespace
}  // namespace quillora::test
