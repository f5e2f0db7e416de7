/*
 * Tests how the on-device engines pick a model, pass on text and language, and turn failures into
 * what is logged, stored and shown to the user. The first group calls the engines directly, and
 * some of its cases hand failure descriptions straight to the function that classifies them. The
 * LocalFallback group goes through the service, where a loopback cloud error may lead to a local
 * run. Table cases that transcribe or look for a model get a new rig each, because model files,
 * stub settings and the lazily built engines would otherwise carry over from one case to the next.
 */
#include "../shown_transcription_error.h"
#include "core/services/transcription/whisper/whisper_exception.h"
#include "on_device_engines_rig.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The limit is inclusive: 999999 bytes is refused and 1000000 accepted. A missing file and an
// empty one give the same answer, false, with no exception.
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

// One engines object serves both checks in the rig, so the setting has to be read at each call.
// With only the largeV3 file on disk, "base" finds nothing although another model is there, while
// "large" leads to the largeV3 file.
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
    // Segments are joined with a line break and only the ends of the whole text are trimmed. The
    // blank before "Dobrý" goes, but the one after "deň." stays in front of the break.
    rig.stub.setSegments({" Dobrý deň. ", "Ako sa máte?"});
    const TranscriptionResult result = rig.whisper(QStringLiteral("sk"));
    EXPECT_EQ(result.text, "Dobrý deň. \nAko sa máte?");
    EXPECT_EQ(result.provider, TranscriptionProvider::whisperLocal);
    EXPECT_FALSE(result.isFallback);
    EXPECT_EQ(result.language, "sk");
    EXPECT_GE(result.durationMs, 0);
    // The path the stub was given shows that the setting chose the file.
    EXPECT_EQ(rig.stub.lastModelPath(), rig.bridge->getPath(WhisperModel::small));
}

// Three-letter codes are shortened for the engine ("slk" becomes "sk") and an empty language
// becomes "auto". The result still carries the caller's own value, so "slk" comes back as "slk"
// and empty stays empty.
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
    // Each setup spoils one thing in a rig that would otherwise transcribe, so the failure can be
    // put down to that one step.
    enum class Setup { noAudio, emptySetting, noDirectory, noModel, shortModel, runFails, initFails, badWav, noLibrary };
    // The message is the logs' English; the user is told by the cause (a missing or broken
    // model by its code), in the interface's language. Both begin with what is given here.
    const QString download = lookupL10n("sk").whisperModelNotDownloaded();
    const struct {
        Setup setup;
        QString message;
        QString shownInSlovak;
        bool needsDownload;
    } cases[] = {
        {Setup::noAudio, "Audio file does not exist: ", "Audio súbor neexistuje: ", false},
        {Setup::emptySetting, "Whisper model is not set. Download a model in the settings.",
         "Whisper model nie je nastavený. Stiahnite model v nastaveniach.", false},
        {Setup::noDirectory, "Could not find the Whisper model: the application-support directory is unavailable",
         "Nepodarilo sa nájsť Whisper model: the application-support directory is unavailable", false},
        {Setup::noModel, "Whisper model \"medium\" is not downloaded. Download it in the settings.", download, true},
        {Setup::shortModel, "Whisper model is damaged. Download it again in the settings.", download, true},
        // Chosen by the engine's cause, not by words in its text: a failed run is no format
        // problem, a malformed WAV is, and a library path may contain any word.
        {Setup::runFails, "Whisper error: failed to process audio", "Whisper chyba: failed to process audio", false},
        {Setup::initFails, "Whisper model is not loaded correctly. Try downloading it again.", download, true},
        {Setup::badWav, "Unsupported audio file format.", "Nepodporovaný formát audio súboru.", false},
        {Setup::noLibrary, "Whisper error: error loading libwhisper: ", "Whisper chyba: error loading libwhisper: ", false},
    };
    for (const auto& c : cases) {
        OnDeviceEnginesRig rig;
        rig.settings.whisperLocalModel = QStringLiteral("medium");
        // Every case starts with a usable model of exactly the minimum size; the switch then
        // breaks something.
        rig.placeModel(1000000, WhisperModel::medium);
        QString path;
        std::unique_ptr<OnDeviceTranscriptionEngines> own;
        switch (c.setup) {
        case Setup::noAudio: path = rig.dir.filePath("gone.wav"); break;
        // A setting made only of blanks counts as not set, not as an unknown model name.
        case Setup::emptySetting: rig.settings.whisperLocalModel = QStringLiteral("  "); break;
        case Setup::noDirectory:
            // Replacing the bridge works here because the engines are not built until
            // whisperFailure() below asks for them.
            rig.bridge = std::make_shared<WhisperBridge>(nullptr, []() -> QString { return {}; });
            break;
        case Setup::noModel: QFile::remove(rig.bridge->getPath(WhisperModel::medium)); break;
        // Writes over the file placed above, now one byte under the minimum. That is reported as a
        // damaged model, whereas a removed file is reported as not downloaded.
        case Setup::shortModel: rig.placeModel(999999, WhisperModel::medium); break;
        case Setup::runFails: rig.stub.setFullResult(-1); break;
        case Setup::initFails: rig.stub.setInitFails(true); break;
        case Setup::badWav:
            path = rig.dir.filePath("bad.wav");
            // A WAV without a single sample, which ends up as a format error.
            WavFixture::write(path, WavFixture::mono16k({}));
            break;
        case Setup::noLibrary: {
            const QString models = rig.dir.path();
            // The path holds the words "audio" and "null", which would select other messages if
            // the text were searched. The result must still be the library error.
            rig.bridge = std::make_shared<WhisperBridge>(
                std::make_shared<WhisperLibrary>(QStringList{"/nonexistent/audio/null/libwhisper.so"}), [models] { return models; });
            break;
        }
        }
        const TranscriptionException failure = rig.whisperFailure(QStringLiteral("auto"), path);
        // Only the beginning is compared, since some messages go on with a path or with the
        // loader's own words.
        EXPECT_TRUE(failure.message().startsWith(c.message)) << failure.message().toStdString();
        EXPECT_TRUE(shownError(failure, "sk").startsWith(c.shownInSlovak)) << shownError(failure, "sk").toStdString();
        EXPECT_EQ(failure.needsModelDownload(), c.needsDownload) << c.message.toStdString();
        // The stored code and needsModelDownload() must agree in both directions: the download
        // code appears exactly when a download would help.
        EXPECT_EQ(failure.errorPayload() == "code:modelDownloadRequired", c.needsDownload) << c.message.toStdString();
        // No whisper context may stay open after a failure, whichever step failed.
        EXPECT_EQ(rig.stub.liveContexts(), 0);
    }
}

// The engine's own cause decides, whatever words its text happens to contain; what the user
// is shown is checked in English and in Slovak.
TEST(OnDeviceTranscriptionEngines, EngineFailuresAreDescribedByTheirCause) {
    using Cause = WhisperException::Cause;
    // The three-part check below uses this general text for a model failure, because the user is
    // told by the code and not by the engine's sentence.
    const char* download = "Model not downloaded. Transcription was cancelled.";
    const struct {
        Cause cause;
        const char* text;
        const char* english;
        const char* slovak;
        bool needsDownload;
    } cases[] = {
        {Cause::library, "error loading libwhisper: /opt/audio/null/libwhisper.so: wrong ELF format",
         "Whisper error: error loading libwhisper: /opt/audio/null/libwhisper.so: wrong ELF format",
         "Whisper chyba: error loading libwhisper: /opt/audio/null/libwhisper.so: wrong ELF format", false},
        {Cause::model, "whisper context is null: the model file could not be loaded", download,
         "Model nie je stiahnutý. Prepis bol zrušený.", true},
        {Cause::conversion, "Failed to convert audio to WAV. Is FFmpeg available?", "Unsupported audio file format.",
         "Nepodporovaný formát audio súboru.", false},
        {Cause::audio, "Invalid WAV file: too small", "Unsupported audio file format.", "Nepodporovaný formát audio súboru.", false},
        {Cause::memory, "out of memory during the Whisper run", "Not enough memory for Whisper. Try a smaller model.",
         "Nedostatok pamäte pre Whisper. Skúste menší model.", false},
        {Cause::run, "failed to process audio", "Whisper error: failed to process audio", "Whisper chyba: failed to process audio",
         false},
        {Cause::files, "Could not write /tmp/null_audio/output-1.pcm: No space left on device",
         "Whisper error: Could not write /tmp/null_audio/output-1.pcm: No space left on device",
         "Whisper chyba: Could not write /tmp/null_audio/output-1.pcm: No space left on device", false},
        // Without a cause the text is all there is to go by.
        {Cause::other, "bad codec", "Unsupported audio file format.", "Nepodporovaný formát audio súboru.", false},
    };
    for (const auto& c : cases) {
        // The texts are chosen to mislead. The library case contains "audio", "null" and "format"
        // and still has to come out as a plain Whisper error, because its cause is known.
        const TranscriptionException e = OnDeviceTranscriptionEngines::whisperFailure(WhisperException(QString::fromUtf8(c.text), c.cause));
        EXPECT_EQ(shownError(e, "en"), QString::fromUtf8(c.english)) << c.text;
        EXPECT_EQ(shownError(e, "sk"), QString::fromUtf8(c.slovak)) << c.text;
        EXPECT_EQ(e.needsModelDownload(), c.needsDownload) << c.text;
    }
}

// Descriptions without a cause are matched by words, ignoring case, and the first matching group
// wins: null or NoSuchMethodError, then memory or allocation, then audio, format or codec. So
// "null audio memory" means a model that is not loaded, and "allocation failed for audio" means
// too little memory. Text that matches no group is kept behind "Whisper error: ".
TEST(OnDeviceTranscriptionEngines, FailureDescriptionsAreClassifiedInOrder) {
    const char* notLoaded = "Whisper model is not loaded correctly. Try downloading it again.";
    const char* memory = "Not enough memory for Whisper. Try a smaller model.";
    const char* format = "Unsupported audio file format.";
    const struct {
        const char* description;
        const char* message;
        bool needsDownload;
    } cases[] = {
        {"Null check operator used on a null value", notLoaded, true},
        {"NoSuchMethodError: whisper_x", notLoaded, true},
        {"null audio memory", notLoaded, true},
        {"Out of MEMORY", memory, false},
        {"allocation failed for audio", memory, false},
        {"bad Format", format, false},
        {"unknown codec", format, false},
        {"failed to process audio", format, false},
        {"libwhisper is not loaded!", "Whisper error: libwhisper is not loaded!", false},
    };
    for (const auto& c : cases) {
        // This overload has only the text to go by. "failed to process audio" therefore becomes a
        // format error here, while the same words with Cause::run stay a Whisper error.
        const TranscriptionException e = OnDeviceTranscriptionEngines::whisperFailure(QString::fromUtf8(c.description));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.description;
        EXPECT_EQ(e.needsModelDownload(), c.needsDownload) << c.description;
        // A coded failure is told by its code; every other one by its cause, never as the message.
        EXPECT_NE(e.errorPayload(), e.message()) << c.description;
    }
}

// A ParakeetException is turned into a TranscriptionException that keeps its cause, while other
// exception types are left alone so that unrelated faults are not presented as Parakeet errors.
TEST(OnDeviceTranscriptionEngines, ParakeetAnswersTrimmedAndWrapsItsOwnFailures) {
    OnDeviceEnginesRig rig;
    const TranscriptionResult result = TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en")));
    EXPECT_EQ(result.text, "parakeet words");
    EXPECT_EQ(result.provider, TranscriptionProvider::parakeetLocal);
    EXPECT_EQ(result.language, "en");
    EXPECT_FALSE(result.isFallback);
    EXPECT_EQ(rig.parakeet.paths, QStringList{rig.recording});

    // The engines already exist at this point. They point to the rig's fake, so a new answer
    // reaches them without a rebuild.
    rig.parakeet.answer = []() -> QString {
        throw ParakeetException(ParakeetException::Cause::serverStartTimedOut, QStringLiteral("Server did not start within 60s"),
                                QStringLiteral("60"));
    };
    try {
        TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en")));
        ADD_FAILURE() << "no failure";
    } catch (const TranscriptionException& e) {
        // The log keeps the engine's English words; the user is told its cause, as stored
        // with the failed job and read back when the note is shown.
        EXPECT_EQ(e.message(), "Parakeet error: Server did not start within 60s");
        const std::optional<TranscriptionFailure> stored = TranscriptionFailure::fromPayload(e.errorPayload());
        // ASSERT ends the test here, because the next lines dereference the optional.
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->cause, TranscriptionFailure::Cause::parakeetFailed);
        // The cause's name comes first and its detail second. With both stored, the sentence can
        // be built later in any interface language, with 60 filled in as the number of seconds.
        EXPECT_EQ(stored->arguments, (QStringList{"serverStartTimedOut", "60"}));
        EXPECT_EQ(shownError(e, "en"), "Parakeet error: The Parakeet server was not ready within 60 s");
        EXPECT_EQ(shownError(e, "sk"), "Parakeet chyba: Server Parakeet nebol pripravený do 60 s");
        EXPECT_EQ(shownError(e, "de"), "Parakeet-Fehler: Der Parakeet-Server war nicht innerhalb von 60 s bereit");
    }
    // Anything else passes unchanged.
    rig.parakeet.answer = []() -> QString { throw std::runtime_error("socket closed"); };
    EXPECT_THROW(TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en"))), std::runtime_error);
}

TEST(OnDeviceTranscriptionEngines, MissingParakeetSaysSo) {
    OnDeviceEnginesRig rig;
    // Has to be set before the first engines() call, which then passes a null transcriber. The
    // engines must report that as an ordinary failure.
    rig.parakeetMissing = true;
    try {
        TaskWaiter::wait(rig.engines().transcribeParakeet(rig.recording, QStringLiteral("en")));
        ADD_FAILURE() << "no failure";
    } catch (const TranscriptionException& e) {
        EXPECT_EQ(shownError(e, "en"), "Parakeet error: local transcription is not available in this version");
        EXPECT_EQ(shownError(e, "sk"), "Parakeet chyba: lokálny prepis nie je v tejto verzii dostupný");
    }
}

// The whole road: a cloud engine fails on the loopback server and the model on disk stands in.
TEST(LocalFallback, CloudFailureWithAUsableModelAnswersLocally) {
    // The size limit decides here too: a model one byte short is treated like no model, and the
    // cloud's failure stands.
    const struct {
        qint64 modelBytes;  // -1: no file
        bool fallsBack;
    } cases[] = {{1000000, true}, {999999, false}, {-1, false}};
    for (const auto& c : cases) {
        OnDeviceEnginesRig rig;
        rig.settings.provider = TranscriptionProvider::groq;
        if (c.modelBytes >= 0) rig.placeModel(c.modelBytes);
        // The cloud answers every request with 503, so any text that comes back must be from the
        // local model.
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
            // The user sees the cloud's server error, not a request to download a model they had
            // not selected.
            EXPECT_EQ(rig.serviceFailure().errorPayload(), "code:serverError") << c.modelBytes;
            // No run was counted, so the unusable model was turned down before whisper started.
            EXPECT_EQ(rig.stub.runs(), 0);
        }
        // Exactly one request in every case: the cloud call is not repeated, either before the
        // fallback or in place of it.
        EXPECT_EQ(rig.server.requests().size(), 1);
    }
}

// The file is large enough to pass the size check, so the fallback starts and then fails while
// loading. The local failure replaces the cloud's 401, and the user is asked to download the model
// again.
TEST(LocalFallback, FailingLocalRunAfterACloudFailurePropagatesTheLocalFailure) {
    OnDeviceEnginesRig rig;
    rig.settings.provider = TranscriptionProvider::openai;
    rig.placeModel(1000000);
    rig.server.respondAlways(SttProviderServer::whisperError(401, "bad key"));
    rig.stub.setInitFails(true);
    const TranscriptionException failure = rig.serviceFailure();
    EXPECT_EQ(failure.message(), "Whisper model is not loaded correctly. Try downloading it again.");
    EXPECT_EQ(failure.errorPayload(), "code:modelDownloadRequired");
}

TEST(LocalFallback, LocalEnginesNeverFallBack) {
    OnDeviceEnginesRig rig;
    rig.placeModel(1000000);
    rig.settings.provider = TranscriptionProvider::whisperLocal;
    // Any non-zero result counts as a failed run: 1 here, -1 in the table above.
    rig.stub.setFullResult(1);
    EXPECT_EQ(shownError(rig.serviceFailure(), "sk"), "Whisper chyba: failed to process audio");
    // One run means the failed transcription was not tried again.
    EXPECT_EQ(rig.stub.runs(), 1);

    rig.settings.provider = TranscriptionProvider::parakeetLocal;
    // Whisper would succeed again from here on and its model is still on disk, so a fallback from
    // Parakeet would show up as a result or a second run.
    rig.stub.setFullResult(0);
    rig.parakeet.answer = []() -> QString {
        throw ParakeetException(ParakeetException::Cause::notInstalled, QStringLiteral("no runtime"));
    };
    EXPECT_EQ(shownError(rig.serviceFailure(), "sk"), "Parakeet chyba: Parakeet nie je nainštalovaný");
    // Still the one run from the first half, so Parakeet's failure did not start whisper.
    EXPECT_EQ(rig.stub.runs(), 1);
    // Neither local failure sent the recording to the cloud, although the rig has cloud endpoints
    // set up.
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

// No model is placed, so the chosen one is missing. With a local provider the download code comes
// straight through the service as the failure.
TEST(LocalFallback, MissingChosenModelAsksForADownload) {
    OnDeviceEnginesRig rig;
    rig.settings.provider = TranscriptionProvider::whisperLocal;
    rig.settings.whisperLocalModel = QStringLiteral("largeV3Turbo");
    EXPECT_EQ(rig.serviceFailure().errorPayload(), "code:modelDownloadRequired");
}

}  // namespace
}  // namespace quillora::test
