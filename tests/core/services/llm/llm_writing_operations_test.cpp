// Rewriting, project synthesis and translation through the client against the loopback
// server answering as the providers do.
#include "core/services/ai_activity_log_service.h"
#include "core/services/llm/llm_prompts.h"
#include "llm_service_fixture.h"
#include "qt_print.h"
#include "l10n/l10n_delegate.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;
using Request = LoopbackHttpServer::Request;

namespace {

// Adds an Anthropic key to the base fixture, so tests that leave the provider alone are answered
// in Anthropic's format. The log helpers read a singleton whose entries outlive a test, so tests
// compare against its last entry, not against a count.
class LlmWritingOperations : public LlmServiceTest {
protected:
    void SetUp() override {
        // Must come first: the base creates the settings object that the next line writes to.
        LlmServiceTest::SetUp();
        settings->anthropicKey = "k";
    }

    // Reads the first message of the body. If there are no messages the result is an empty text,
    // since Qt's JSON lookups give an undefined value rather than failing.
    static QString promptOf(const Request& r) {
        return bodyOf(r)["messages"].toArray().first().toObject()["content"].toString();
    }

    // Taken before and after an operation, an unchanged id shows that nothing was recorded. An
    // empty log gives an empty text.
    static QString lastEntryId() {
        const auto& entries = AIActivityLogService::instance().entries();
        return entries.isEmpty() ? QString() : entries.last().id;
    }
    // Needs a log with at least one entry, as last() may not be called on an empty list.
    static const AIActivityEntry& lastEntry() { return AIActivityLogService::instance().entries().last(); }

    // 20000 characters in three chunks: 7991, 7991 and 4016 characters.
    static QString longTranscript() {
        // Each cut falls after a full stop, and the space behind it goes to neither chunk: 7990
        // letters and the stop make 7991, and 7991 + 7991 + 4016 = 19998, with the two dropped
        // spaces making up the 20000.
        return QString(7990, 'a') + ". " + QString(7990, 'b') + ". " + QString(4016, 'c');
    }

    LLMResponse rewrite(const QString& transcript, std::optional<QString> outputLanguage = std::nullopt,
                        std::optional<QString> transcriptionLanguage = std::nullopt) {
        return run(service().rewriteInStyle(transcript, outputLanguage, transcriptionLanguage, std::nullopt,
                                            "Formal letter"));
    }
};

TEST_F(LlmWritingOperations, RewriteUsesTheRewriteModelAndTheStylesLanguage) {
    settings->model = "claude-haiku-4-5-20251001";
    // Both models are stored, so the id in the request shows that the rewrite model wins over the
    // standard one.
    settings->modelRewrite = "claude-opus-4-5-20251101";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "  Dear Sir, ...  "));

    // The output language "de" wins over the transcription language "sk", which is why the prompt
    // must not mention Slovak at all. The blanks around the reply are trimmed from the content.
    const LLMResponse r = rewrite("ahoj", QString("de"), QString("sk"));

    EXPECT_EQ(r.content(), QString("Dear Sir, ..."));
    EXPECT_EQ(r.modelName(), QString("Claude Opus 4.5"));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = bodyOf(server.requests()[0]);
    EXPECT_EQ(body["model"].toString(), "claude-opus-4-5-20251101");
    EXPECT_EQ(body["max_tokens"].toInt(), 32768);
    const QString prompt = promptOf(server.requests()[0]);
    EXPECT_TRUE(prompt.contains("MANDATORY OUTPUT LANGUAGE: German\n\n"));
    EXPECT_TRUE(prompt.contains("- CRITICAL: The ENTIRE output MUST be written in German."));
    EXPECT_FALSE(prompt.contains("Slovak"));
    EXPECT_EQ(lastEntry().type, AIOperationType::summarize);  // rewrites are logged as summaries
    EXPECT_EQ(lastEntry().result, AIOperationResult::success);
    EXPECT_EQ(lastEntry().model, QString("Claude Opus 4.5"));

    // Without an output language the note's own language is mandatory; without both, none.
    server.clearRequests();
    rewrite("ahoj", std::nullopt, QString("sk"));
    EXPECT_TRUE(promptOf(server.requests()[0]).contains("MANDATORY OUTPUT LANGUAGE: Slovak\n\n"));
    // Cleared so that index 0 is the request of the next rewrite and not of the one before.
    server.clearRequests();
    rewrite("ahoj");
    EXPECT_FALSE(promptOf(server.requests()[0]).contains("MANDATORY OUTPUT LANGUAGE"));
    EXPECT_TRUE(promptOf(server.requests()[0]).contains("- Write the output in the SAME language as the original text."));
}

TEST_F(LlmWritingOperations, RewriteModelFallsBackToStrongThenStandardThenDefault) {
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "done"));
    struct Case {
        const char* name;
        std::optional<QString> strong, standard;
        QString expected;
    };
    // No row stores a rewrite model. The first stores both others to show that strong wins over
    // standard, and the last stores neither, which leaves the client's own default.
    const QList<Case> cases{
        {"strong", QString("claude-sonnet-4-20250514"), QString("claude-opus-4-1-20250805"), "claude-sonnet-4-20250514"},
        {"standard only", std::nullopt, QString("claude-opus-4-1-20250805"), "claude-opus-4-1-20250805"},
        {"nothing stored", std::nullopt, std::nullopt, "claude-haiku-4-5-20251001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning an empty optional also clears the value of the previous row, so the rows do
        // not depend on their order.
        settings->modelStrong = c.strong;
        settings->model = c.standard;
        server.clearRequests();
        rewrite("text");
        ASSERT_EQ(server.requests().size(), 1);
        EXPECT_EQ(bodyOf(server.requests()[0])["model"].toString(), c.expected);
    }
}

TEST_F(LlmWritingOperations, LongRewriteGoesChunkByChunkAndLeavesFailedChunksOut) {
    int call = 0;
    // The replies are numbered in the order of the requests, so the joined text below shows that
    // the parts keep the order of the transcript, with a blank line between them.
    server.setHandler([&](const Request&) {
        ++call;
        return LlmProviderReplies::chat(LLMProvider::anthropic, QStringLiteral("rewritten %1").arg(call));
    });
    const LLMResponse whole = rewrite(longTranscript(), QString("en"));
    ASSERT_EQ(server.requests().size(), 3);
    EXPECT_EQ(whole.content(), QString("rewritten 1\n\nrewritten 2\n\nrewritten 3"));
    EXPECT_EQ(whole.modelName(), QString("Claude Haiku 4.5"));
    // The chunks as they should appear in the prompts. With endsWith, a leftover space after the
    // full stop or any text behind the chunk would fail the check.
    const QStringList chunkEnds{QString(7990, 'a') + ".", QString(7990, 'b') + ".", QString(4016, 'c')};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bodyOf(server.requests()[i])["max_tokens"].toInt(), 32768);
        EXPECT_TRUE(promptOf(server.requests()[i]).endsWith("\n\nOriginal text:\n" + chunkEnds[i])) << i;
    }
    EXPECT_EQ(lastEntry().result, AIOperationResult::success);

    // The second chunk fails for good (no retry for a bad request), the third answers a malformed body.
    call = 0;
    server.setHandler([&](const Request&) {
        ++call;
        // Replies are picked by counting requests, so call 2 stands for chunk 2 only as long as no
        // request is repeated. A retried status here would shift the later replies to the wrong
        // chunks.
        if (call == 2) return LlmProviderReplies::error(400, "bad chunk");
        if (call == 3) return Response::json(200, R"({"unexpected": true})");
        return LlmProviderReplies::chat(LLMProvider::anthropic, "only the first");
    });
    // A rewrite missing a part would replace the note's text and lose that part: it fails.
    const LLMResponse partial = rewrite(longTranscript());
    EXPECT_FALSE(partial.success());
    // Parts are counted from 1, and the first one that fails is named, although the third reply
    // could not be read either.
    EXPECT_TRUE(partial.errorMessage().value_or("").startsWith("Part 2 of 3 could not be rewritten: "))
        << partial.errorMessage().value_or("").toStdString();
    // errorMessage stays in English while errorText follows the given language; the second check
    // makes sure that no English wording is left in the French text.
    const L10n fr = lookupL10n("fr");
    EXPECT_TRUE(partial.errorText(fr).startsWith("La partie 2 sur 3 n'a pas pu être réécrite : ")) << partial.errorText(fr).toStdString();
    EXPECT_FALSE(partial.errorText(fr).contains("could not")) << partial.errorText(fr).toStdString();
    EXPECT_NE(lastEntry().result, AIOperationResult::success);

    server.respondAlways(LlmProviderReplies::error(401, "bad key"));
    const QString before = lastEntryId();
    const LLMResponse none = rewrite(longTranscript());
    EXPECT_FALSE(none.success());
    // When no chunk succeeds the message is a fixed one that names no part, unlike the partial
    // failure above.
    EXPECT_EQ(none.errorMessage(), QString("All chunks failed"));
    EXPECT_EQ(lastEntryId(), before) << "an all-failed rewrite is not recorded";
}

TEST_F(LlmWritingOperations, RewriteFailures) {
    // A transcript of exactly 8000 characters is one call; its provider failure is answered as it comes.
    server.respondAlways(LlmProviderReplies::error(401, "bad key"));
    const QString before = lastEntryId();
    const LLMResponse refused = rewrite(QString(8000, 'x'));
    EXPECT_EQ(server.requests().size(), 1);
    // The provider's refusal keeps its own message here, because the single call does not go
    // through the chunked path with its "All chunks failed".
    EXPECT_EQ(refused.errorMessage(), QString::fromUtf8("Neplatný API kľúč. Skontrolujte nastavenia."));
    EXPECT_EQ(lastEntryId(), before) << "a failed response is not recorded";

    // A reply with status 200 but an empty content list cannot be read as an answer. Unlike the
    // refusal above, this failure is recorded.
    server.respondAlways(Response::json(200, R"({"content": []})"));
    const LLMResponse malformed = rewrite("x");
    EXPECT_FALSE(malformed.success());
    EXPECT_TRUE(malformed.errorMessage()->startsWith("FormatException")) << malformed.errorMessage()->toStdString();
    EXPECT_EQ(lastEntry().result, AIOperationResult::failed);

    // Without a key the rewrite fails before anything is sent, yet the failure is recorded. The
    // requests are cleared first because the two rewrites above left theirs.
    settings->anthropicKey.reset();
    server.clearRequests();
    EXPECT_EQ(rewrite("x").errorMessage(), LLMService::noApiKeyMessage());
    EXPECT_EQ(lastEntry().errorMessage, LLMService::noApiKeyMessage());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LlmWritingOperations, SynthesisIsOneRequestWithTheStrongModel) {
    // Three different models are stored, so the id in the request proves that synthesis takes the
    // strong one even when a rewrite model exists.
    settings->model = "claude-haiku-4-5-20251001";
    settings->modelStrong = "claude-sonnet-4-5-20250929";
    settings->modelRewrite = "claude-opus-4-5-20251101";
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "1. CURRENT STATE ..."));
    // The first note is longer than the 8000 characters that a rewrite sends in one call, so a
    // split by length would show up as a second request.
    const QStringList transcripts{QString(9000, 'n'), "second note"};

    const LLMResponse r = run(service().synthesizeProject(transcripts, {"Call Anna"}));

    EXPECT_EQ(r.content(), QString("1. CURRENT STATE ..."));
    ASSERT_EQ(server.requests().size(), 1) << "a project is never chunked";
    const QJsonObject body = bodyOf(server.requests()[0]);
    EXPECT_EQ(body["model"].toString(), "claude-sonnet-4-5-20250929");
    EXPECT_EQ(body["max_tokens"].toInt(), 8192);
    EXPECT_EQ(promptOf(server.requests()[0]), LLMPrompts::synthesis(transcripts, {"Call Anna"}));
    EXPECT_EQ(lastEntry().type, AIOperationType::synthesizeProject);
    EXPECT_EQ(lastEntry().result, AIOperationResult::success);

    server.respondAlways(LlmProviderReplies::error(429, "slow down"));
    // Only the waits of the next call should count. Status 429 is tried again after 1000 ms and
    // then after 2000 ms, which the fixture records without sleeping.
    waits.clear();
    const LLMResponse limited = run(service().synthesizeProject({"x"}, {}));
    EXPECT_EQ(limited.errorMessage(), QString::fromUtf8("Príliš veľa požiadaviek. Počkajte chvíľu a skúste znova."));
    EXPECT_EQ(waits, (QList<int>{1000, 2000}));
    EXPECT_EQ(lastEntry().type, AIOperationType::synthesizeProject);
    // A refusal by the provider is recorded for a synthesis, whereas a rewrite in a single call
    // leaves it out of the log.
    EXPECT_EQ(lastEntry().result, AIOperationResult::failed);

    settings->anthropicKey.reset();
    EXPECT_EQ(run(service().synthesizeProject({"x"}, {})).errorMessage(), LLMService::noApiKeyMessage());
    EXPECT_EQ(lastEntry().type, AIOperationType::synthesizeProject);
}

TEST_F(LlmWritingOperations, TranslateUsesTheStandardModelAndIsNotRecorded) {
    settings->provider = "groq";
    settings->groqKey = "g";
    // Only a strong model is stored. The request must still carry the provider's default standard
    // model, which shows that translation does not fall back to the strong one.
    settings->modelStrong = "openai/gpt-oss-20b";
    // The think block is removed and the rest trimmed, so " Hallo " becomes "Hallo". The source
    // text is not trimmed: the prompt keeps the blanks around "Ahoj".
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::groq, "<think>hmm</think> Hallo "));
    const QString before = lastEntryId();

    const LLMResponse r = run(service().translate("  Ahoj  ", std::nullopt, "de"));

    EXPECT_EQ(r.content(), QString("Hallo"));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = bodyOf(server.requests()[0]);
    EXPECT_EQ(body["model"].toString(), "openai/gpt-oss-120b");
    EXPECT_EQ(body["max_tokens"].toInt(), 4096);
    EXPECT_EQ(promptOf(server.requests()[0]), LLMPrompts::translation("  Ahoj  ", std::nullopt, "de"));
    EXPECT_TRUE(promptOf(server.requests()[0]).startsWith("Translate the following text into German."));
    EXPECT_EQ(lastEntryId(), before);

    // Nothing is left once the think block is removed, and that counts as a failure rather than as
    // an empty translation.
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::groq, "<think>only thinking</think>"));
    EXPECT_EQ(run(service().translate("Ahoj", QString("sk"), "de")).errorMessage(), QString("Groq returned empty response"));
}

TEST_F(LlmWritingOperations, TranslateRefusesBlankTextAndAMissingKeyWithoutARequest) {
    // Blanks, tabs and line feeds alone count as empty. The key is still set at this point, so the
    // refusal can only come from the text.
    EXPECT_EQ(run(service().translate(" \n\t ", QString("sk"), "de")).errorMessage(), QString("Empty text"));
    settings->anthropicKey.reset();
    EXPECT_EQ(run(service().translate("Ahoj", QString("sk"), "de")).errorMessage(), LLMService::noApiKeyMessage());
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
