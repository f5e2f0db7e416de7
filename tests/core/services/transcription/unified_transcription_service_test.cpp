/*
 * Checks how the unified service routes a recording: the file is examined first, then the provider
 * in the settings selects a cloud engine, a local engine or none. A cloud failure is followed by a
 * local attempt when a model is usable, and the result or error that reaches the caller tells
 * which engine had the last word. The tests arrange a rig and read the outcome together with the
 * requests and engine calls it recorded.
 */
#include "shown_transcription_error.h"
#include "transcription_test_rig.h"

namespace quillora::test {
namespace {

using Response = LoopbackHttpServer::Response;

TEST(UnifiedTranscriptionService, AudioFileIsCheckedBeforeAnyEngine) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::openai;
    // The server would accept anything, so the empty request list further down shows that both
    // files were refused before an upload.
    rig.server.respondAlways(SttProviderServer::whisperSuccess("ok"));

    const QString missing = rig.dir.filePath("gone.m4a");
    const TranscriptionException gone = rig.failure(QStringLiteral("auto"), missing);
    EXPECT_EQ(shownError(gone, "sk"), "Audio súbor neexistuje: " + missing);
    EXPECT_EQ(shownError(gone, "en"), "Audio file does not exist: " + missing);
    // 44 bytes is the size of a plain WAV header with no sound after it. The content here is not a
    // real header, so the size decides: 44 is refused and 45 goes through.
    const QString header = rig.writeAudio("header.wav", QByteArray(44, 'h'));
    const TranscriptionException empty = rig.failure(QStringLiteral("auto"), header);
    EXPECT_EQ(shownError(empty, "en"), "Audio recording is empty or incomplete. Please record it again.");
    EXPECT_EQ(shownError(empty, "sk"), "Zvukový záznam je prázdny alebo neúplný. Nahrajte ho znova.");
    EXPECT_TRUE(rig.server.requests().isEmpty());

    const QString smallest = rig.writeAudio("one_more.wav", QByteArray(45, 'h'));
    EXPECT_EQ(rig.transcribe(QStringLiteral("auto"), false, false, smallest)->text, "ok");
}

TEST(UnifiedTranscriptionService, ProviderNoneRunsNoEngine) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::none;
    // No provider gives an empty result, not an exception.
    EXPECT_FALSE(rig.transcribe());
    EXPECT_TRUE(rig.server.requests().isEmpty());
    EXPECT_EQ(rig.local.whisperCalls + rig.local.parakeetCalls, 0);
}

TEST(UnifiedTranscriptionService, AbsentLanguageMeansTheSettingsLanguage) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::openai;
    rig.settings.defaultLanguage = "cs";
    rig.server.respondAlways(SttProviderServer::whisperSuccess("ok"));
    // std::nullopt is different from "auto": it makes the service take defaultLanguage, both for
    // the request and for the result.
    EXPECT_EQ(rig.transcribe(std::nullopt)->language, "cs");
    EXPECT_EQ(rig.server.lastForm().field("language"), "cs");
}

TEST(UnifiedTranscriptionService, ElevenLabsDiarizesOnRequestOrBySetting) {
    struct Case {
        bool force;
        bool setting;
        // Whether the form carries the field at all. It is force or setting, so {false, true}
        // sends it and {false, false} leaves it out.
        bool sent;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases) {
        // A fresh rig per case keeps the setting and the last form of one case out of the next.
        TranscriptionTestRig rig;
        rig.settings.provider = TranscriptionProvider::elevenlabs;
        rig.settings.diarize = c.setting;
        rig.server.respondAlways(SttProviderServer::elevenLabsSuccess("x", "eng"));
        rig.transcribe(QStringLiteral("auto"), c.force);
        EXPECT_EQ(rig.server.lastForm().field("diarize").has_value(), c.sent) << c.force << c.setting;
    }
}

TEST(UnifiedTranscriptionService, LocalProvidersGoToTheLocalEngines) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::whisperLocal;
    const auto result = rig.transcribe(QStringLiteral("sk"));
    EXPECT_EQ(result->text, "local text");
    EXPECT_FALSE(result->isFallback);
    EXPECT_EQ(rig.local.lastLanguage, "sk");

    // The service already exists here, so this also shows that a changed provider takes effect at
    // the next call.
    rig.settings.provider = TranscriptionProvider::parakeetLocal;
    EXPECT_EQ(rig.failure().message(), "Parakeet chyba: server did not start");
    EXPECT_EQ(rig.local.parakeetCalls, 1);
    EXPECT_TRUE(rig.server.requests().isEmpty());
}

TEST(UnifiedTranscriptionService, FailedCloudEngineFallsBackToAUsableLocalModel) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::groq;
    rig.local.modelAvailable = true;
    rig.server.respondAlways(SttProviderServer::whisperError(503, "down"));
    const auto result = rig.transcribe(QStringLiteral("auto"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "local text");
    EXPECT_EQ(result->provider, TranscriptionProvider::whisperLocal);
    EXPECT_TRUE(result->isFallback);
    EXPECT_EQ(result->language, "auto");
    // One request means the cloud call is not repeated before the fallback.
    EXPECT_EQ(rig.server.requests().size(), 1);
}

TEST(UnifiedTranscriptionService, WithoutAUsableLocalModelTheCloudFailureStands) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::groq;
    rig.server.respondAlways(SttProviderServer::whisperError(401, "bad key"));
    EXPECT_EQ(rig.failure().errorPayload(), "code:invalidApiKey");
    // modelAvailable was left alone, so the local engine is not even tried and the 401 reaches the
    // caller as its own code.
    EXPECT_EQ(rig.local.whisperCalls, 0);
}

TEST(UnifiedTranscriptionService, AFailingFallbackReportsTheLocalFailure) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::openai;
    rig.local.modelAvailable = true;
    TranscriptionException::Options options;
    options.needsModelDownload = true;
    rig.local.whisperFailure = TranscriptionException("Whisper model je poškodený. Stiahnite ho znova v nastaveniach.", options);
    // The cloud call fails by a lost connection, yet the payload expected below is that of the
    // local engine's error, the later of the two.
    rig.server.respondAlways(Response::dropped());
    EXPECT_EQ(rig.failure().errorPayload(), "code:modelDownloadRequired");
    EXPECT_EQ(rig.local.whisperCalls, 1);
}

TEST(UnifiedTranscriptionService, LocalFailuresNeverFallBack) {
    TranscriptionTestRig rig;
    rig.settings.provider = TranscriptionProvider::whisperLocal;
    rig.local.modelAvailable = true;
    rig.local.whisperFailure = TranscriptionException("Whisper chyba: boom");
    EXPECT_EQ(rig.failure().message(), "Whisper chyba: boom");
    // A usable model is present, yet one call shows that the failed local engine is not tried
    // again as its own fallback.
    EXPECT_EQ(rig.local.whisperCalls, 1);
}

TEST(UnifiedTranscriptionService, WithoutLocalEnginesLocalTranscriptionFailsClearly) {
    TranscriptionTestRig rig;
    UnavailableLocalTranscriptionEngines none;
    // Built by hand because the rig's service() would use the fake engines. For the same reason
    // the calls below cannot go through rig.failure().
    UnifiedTranscriptionService service(rig.settings, rig.realtime, none, &rig.network, rig.endpoints);
    rig.settings.provider = TranscriptionProvider::whisperLocal;
    try {
        waitForTask(service.transcribe(rig.audioPath, QStringLiteral("auto")));
        ADD_FAILURE() << "no failure";
    } catch (const TranscriptionException& e) {
        EXPECT_EQ(shownError(e, "sk"), "Whisper chyba: lokálny prepis nie je v tejto verzii dostupný");
    }
    // And a cloud failure has nothing to fall back to.
    rig.settings.provider = TranscriptionProvider::openai;
    rig.server.respondAlways(SttProviderServer::whisperError(500, "x"));
    try {
        waitForTask(service.transcribe(rig.audioPath, QStringLiteral("auto")));
        ADD_FAILURE() << "no failure";
    } catch (const TranscriptionException& e) {
        EXPECT_EQ(e.errorPayload(), "code:serverError");
    }
}

}  // namespace
}  // namespace quillora::test
