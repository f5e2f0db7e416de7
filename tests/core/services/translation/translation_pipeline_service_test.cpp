// One interpreter turn over a scripted speech-to-text engine and the real language-model
// client against the loopback server answering as the providers do.
#include "core/services/llm/llm_prompts.h"
#include "core/services/llm/llm_service_fixture.h"
#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/translation/translation_pipeline_service.h"

namespace quillora::test {
namespace {

using Request = LoopbackHttpServer::Request;
using Response = LoopbackHttpServer::Response;

// Answers every file with one scripted outcome and records what it was asked.
struct ScriptedTranscriber : AudioTranscriber {
    // Left empty, it stands for a transcriber that has no engine to ask.
    std::optional<TranscriptionResult> answer;
    // Takes precedence over `answer` when set.
    std::exception_ptr failure;
    QStringList paths;
    QStringList languages;

    // The request is recorded before the outcome is decided, so failing calls are logged too. The
    // rethrow happens inside the coroutine and therefore reaches the caller through the task when
    // it is awaited.
    QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString audioPath, std::optional<QString> language, bool,
                                                               bool) override {
        paths.append(audioPath);
        languages.append(language.value_or(QStringLiteral("<none>")));
        if (failure) std::rethrow_exception(failure);
        // The local copy is what gets returned, so `answer` stays intact for further calls.
        auto copy = answer;
        co_return copy;
    }

    void hears(const QString& text, const QString& language) {
        answer = TranscriptionResult{text, language, 1200, TranscriptionProvider::openai, false};
    }
};

// One call of the partial callback. `requestsSoFar` holds the server's request count at that
// moment, which lets a test prove that the callback came before the translation request.
struct Partial {
    QString text;
    std::optional<QString> language;
    int requestsSoFar = 0;
};

// The pipeline works on the `stt` member itself, so changing that object changes what the next
// turn hears. `stt` is declared before `pipeline` and so outlives it on destruction.
class TranslationPipelineTest : public LlmServiceTest {
protected:
    void SetUp() override {
        // The base setup comes first, because the lines below use the settings and the service it
        // provides.
        LlmServiceTest::SetUp();
        settings->anthropicKey = "k";
        pipeline = std::make_unique<TranslationPipelineService>(stt, service());
    }

    // Runs one whole turn and waits for its result. Calling it without arguments means Slovak to
    // German; detection needs an explicit `std::nullopt`.
    TranslationTurnResult turn(std::optional<QString> source = QString("sk"), QString target = "de") {
        TranslationPipelineService::PartialCallback onPartial = [this](const QString& text,
                                                                      const std::optional<QString>& language) {
            partials.append(Partial{text, language, static_cast<int>(server.requests().size())});
        };
        return run(pipeline->translateTurn("/rec/turn.m4a", onPartial, source, target));
    }

    // Takes the content of the first entry in the request's "messages" array, which is where the
    // translation prompt is sent.
    static QString promptOf(const Request& r) {
        return bodyOf(r)["messages"].toArray().first().toObject()["content"].toString();
    }

    ScriptedTranscriber stt;
    QList<Partial> partials;
    std::unique_ptr<TranslationPipelineService> pipeline;
};

// Follows a successful turn through all its stations. The blanks around the heard text are trimmed
// once, and the same trimmed text must reach the callback, the prompt and the result.
TEST_F(TranslationPipelineTest, RecognisedTextGoesToTheScreenThenIsTranslated) {
    stt.hears(QString::fromUtf8("  Dobrý deň \n"), "sk");
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Guten Tag"));

    const TranslationTurnResult r = turn();

    EXPECT_EQ(stt.paths, QStringList{"/rec/turn.m4a"});
    EXPECT_EQ(stt.languages, QStringList{"sk"});
    ASSERT_EQ(partials.size(), 1);
    EXPECT_EQ(partials[0].text, QString::fromUtf8("Dobrý deň"));
    EXPECT_EQ(partials[0].language, QString("sk"));
    EXPECT_EQ(partials[0].requestsSoFar, 0) << "the screen hears of the text before the translation starts";
    ASSERT_EQ(server.requests().size(), 1);
    // The expected prompt comes from the same `LLMPrompts` function, so this checks which values
    // are passed on and not the wording.
    EXPECT_EQ(promptOf(server.requests()[0]), LLMPrompts::translation(QString::fromUtf8("Dobrý deň"), QString("sk"), "de"));
    EXPECT_EQ(r.recognisedText, QString::fromUtf8("Dobrý deň"));
    EXPECT_EQ(r.translatedText, "Guten Tag");
    EXPECT_EQ(r.error, std::nullopt);
    EXPECT_EQ(r.detectedLanguage, QString("sk"));
    EXPECT_FALSE(r.isEmpty());
}

// A missing source is passed to the engine as "auto". When the engine hands "auto" back as its
// language, that must turn into no language at all, both in the callback and in the result.
TEST_F(TranslationPipelineTest, WithoutASourceTheEngineDetectsAndNoSourceIsNamed) {
    stt.hears("Hello there", "auto");
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "Hallo"));

    const TranslationTurnResult r = turn(std::nullopt);

    EXPECT_EQ(stt.languages, QStringList{"auto"});
    // The sentence names the target only; no source language appears in it.
    EXPECT_TRUE(promptOf(server.requests()[0]).startsWith("Translate the following text into German."));
    ASSERT_EQ(partials.size(), 1);
    EXPECT_EQ(partials[0].language, std::nullopt) << "an echoed \"auto\" is no detected language";
    EXPECT_EQ(r.detectedLanguage, std::nullopt);
    EXPECT_EQ(r.translatedText, "Hallo");
}

// No failure leaves `translateTurn` as an exception: each becomes an `error` text whose prefix
// tells the stage, "STT: " or "Translate: ". Once speech was recognised, its text is kept in the
// result and the callback has run once, even though the translation failed. Without recognised
// text there is neither a callback nor a model request.
TEST_F(TranslationPipelineTest, EveryFailureIsAResult) {
    struct Case {
        const char* name;
        // Runs after the loop has reset the shared state, so each case sets only what differs from
        // a working setup.
        std::function<void()> arrange;
        QString recognised;
        QString error;
        int partialCalls;
        int llmRequests;
        // Qt may send a request once more when the connection closes before a reply.
        bool atLeast = false;
    };
    const QList<Case> cases{
        {"speech-to-text fails",
         [this] {
             // The error text carries the exception's type name in front of its message.
             stt.failure = std::make_exception_ptr(TranscriptionException(QString::fromUtf8("Neplatný API kľúč")));
         },
         "", QString::fromUtf8("STT: TranscriptionException: Neplatný API kľúč"), 0, 0},
        {"no engine chosen", [this] { stt.answer.reset(); }, "", "No speech recognized", 0, 0},
        {"silence", [this] { stt.hears(" \n ", "sk"); }, "", "No speech recognized", 0, 0},
        {"a blank reply",
         [this] {
             stt.hears("Ahoj", "sk");
             // A reply made only of blanks counts as empty, even though the request itself
             // succeeded.
             server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "   "));
         },
         "Ahoj", "Translate: empty response", 1, 1},
        {"a refused key",
         [this] {
             stt.hears("Ahoj", "sk");
             server.respondAlways(LlmProviderReplies::error(401, "bad key"));
         },
         "Ahoj", QString::fromUtf8("Translate: Neplatný API kľúč. Skontrolujte nastavenia."), 1, 1},
        {"a dead server",
         [this] {
             stt.hears("Ahoj", "sk");
             server.respondAlways(Response::dropped());
         },
         "Ahoj", QString::fromUtf8("Translate: Chyba siete. Skontrolujte pripojenie."), 1, 3, true},
        {"no language-model key",
         [this] {
             stt.hears("Ahoj", "sk");
             // The service was built while the key was still set. The expected error therefore
             // requires the key to be looked up during the turn and not kept from construction.
             settings->anthropicKey.reset();
         },
         "Ahoj", "Translate: No LLM API key configured", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigns into the existing object, since the pipeline keeps using that one. This also
        // clears the recorded paths and any earlier failure.
        stt = ScriptedTranscriber{};
        settings->anthropicKey = "k";
        partials.clear();
        // Request counts are per case. The cases that script no reply of their own expect no
        // request.
        server.clearRequests();
        c.arrange();

        const TranslationTurnResult r = turn();

        EXPECT_EQ(r.recognisedText, c.recognised);
        EXPECT_EQ(r.translatedText, "");
        EXPECT_EQ(r.error, c.error);
        // Holds even where the engine reported "sk" and only the translation failed.
        EXPECT_EQ(r.detectedLanguage, std::nullopt) << "set on success only";
        EXPECT_EQ(partials.size(), c.partialCalls);
        if (c.atLeast) {
            EXPECT_GE(server.requests().size(), c.llmRequests);
        } else {
            EXPECT_EQ(server.requests().size(), c.llmRequests);
        }
    }
}

// Only the recognised text decides: `translatedText` is filled in every case and must not make a
// blank turn count as non-empty.
TEST(TranslationTurnResultTest, EmptyWhenNothingButBlanksWasRecognised) {
    const QList<QPair<QString, bool>> cases{{"", true}, {" \t\n", true}, {" a ", false}};
    for (const auto& [text, empty] : cases) {
        TranslationTurnResult r;
        r.recognisedText = text;
        r.translatedText = "ignored";
        EXPECT_EQ(r.isEmpty(), empty) << text.toStdString();
    }
}

}  // namespace
}  // namespace quillora::test
