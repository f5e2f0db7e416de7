/*
 * Runs the note operations of the LLM service (summary, tags, task, project, title) against a
 * loopback server with scripted replies, then checks the answer, the prompt that went out and the
 * newest activity log entry. Handlers count their calls to pick a reply, so the tests rest on the
 * order of requests: the chunks of a long transcript first, the combining call last. The log is
 * one shared instance, so entries are judged by the newest one and not by a total.
 */
#include "core/services/ai_activity_log_service.h"
#include "core/services/llm/llm_models.h"
#include "llm_service_fixture.h"
#include "qt_print.h"
#include "l10n/l10n_delegate.h"

using namespace quillora;
using namespace quillora::test;
using Response = LoopbackHttpServer::Response;

namespace {

class LlmNoteOperations : public LlmServiceTest {
protected:
    void SetUp() override {
        LlmServiceTest::SetUp();
        settings->anthropicKey = "k";
    }

    QString promptOf(const LoopbackHttpServer::Request& r) {
        return bodyOf(r)["messages"].toArray().first().toObject()["content"].toString();
    }

    // last() needs a non-empty list, so call this after an operation that records, or check the
    // size first.
    const AIActivityEntry& lastEntry() { return AIActivityLogService::instance().entries().last(); }

    // 3 chunks of about 8000, 8000 and 1000 characters.
    static QString longTranscript() { return QString(7990, 'a') + ". " + QString(7990, 'b') + ". " + QString(1000, 'c'); }
};

TEST_F(LlmNoteOperations, ShortTranscriptIsOneCallAndRecorded) {
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "The summary."));
    const LLMResponse r = run(service().summarize(QString(8000, 'x'), "sk", QString("Garden project")));
    EXPECT_EQ(r.content(), QString("The summary."));
    ASSERT_EQ(server.requests().size(), 1);
    const QString prompt = promptOf(server.requests()[0]);
    EXPECT_TRUE(prompt.startsWith("Summarize the following voice note transcript in Slovak.\n"));
    EXPECT_TRUE(prompt.contains("\nPROJECT CONTEXT (use this to better understand the content):\nGarden project\n\n\nRULES:"));
    EXPECT_EQ(lastEntry().type, AIOperationType::summarize);
    EXPECT_EQ(lastEntry().result, AIOperationResult::success);
    EXPECT_EQ(lastEntry().provider, QString("anthropic"));
    EXPECT_EQ(lastEntry().model, QString("Claude Haiku 4.5"));
}

// The transcript has 7990 + 2 + 7990 + 2 + 1000 = 16984 characters and is cut after each full
// stop, giving three requests. The partial summaries joined with blank lines come to 3 * 450 + 2 *
// 2 = 1354 characters, long enough for a fourth, combining request.
TEST_F(LlmNoteOperations, LongTranscriptIsSummarisedInChunksAndCombined) {
    int call = 0;
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        ++call;
        // '0' + call makes the partial summaries runs of 1, 2 and 3, so the check of the combining
        // prompt can tell their order.
        return LlmProviderReplies::chat(LLMProvider::anthropic, call <= 3 ? QString(450, QChar('0' + call)) : "combined");
    });
    const LLMResponse r = run(service().summarize(longTranscript(), "en"));
    EXPECT_EQ(r.content(), QString("combined"));
    ASSERT_EQ(server.requests().size(), 4);
    EXPECT_TRUE(promptOf(server.requests()[3]).startsWith("The following are partial summaries of a long voice note in English."));
    EXPECT_TRUE(promptOf(server.requests()[3]).endsWith(QString(450, '1') + "\n\n" + QString(450, '2') + "\n\n" + QString(450, '3')));
}

// Here the joined text is 3 * 300 + 2 * 2 = 904 characters, against 1354 in the test above, and it
// is returned as it is. The limit for a combining call lies between the two.
TEST_F(LlmNoteOperations, ShortPartialSummariesAreJoinedWithoutCombining) {
    int call = 0;
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        return LlmProviderReplies::chat(LLMProvider::anthropic, QString(300, QChar('0' + ++call)));
    });
    const LLMResponse r = run(service().summarize(longTranscript(), "en"));
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_EQ(r.content(), QString(300, '1') + "\n\n" + QString(300, '2') + "\n\n" + QString(300, '3'));
    EXPECT_EQ(r.modelName(), QString("Claude Haiku 4.5"));
}

// A 401 is not retried, so the call number equals the chunk number. A retried status such as 500
// would make the third call a new attempt at chunk 2, which would succeed and hide the gap.
TEST_F(LlmNoteOperations, SummaryWithAMissingChunkIsNotReportedComplete) {
    int call = 0;
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        return ++call == 2 ? LlmProviderReplies::error(401, "bad key") : LlmProviderReplies::chat(LLMProvider::anthropic, "part");
    });
    const LLMResponse r = run(service().summarize(longTranscript(), "en"));
    EXPECT_FALSE(r.success());
    EXPECT_TRUE(r.errorMessage()->startsWith("Summary incomplete: chunk 2 of 3 failed"));
    // The screen words the missing part, and the part's own failure, in its language.
    const L10n de = lookupL10n("de"), ja = lookupL10n("ja");
    const QString unauthorized = LLMException(LLMErrorType::unauthorized, "").userMessage(de);
    EXPECT_EQ(r.errorText(de), de.summaryPartFailed(2, 3, unauthorized));
    EXPECT_TRUE(r.errorText(de).startsWith(QString::fromUtf8("Zusammenfassung unvollständig: Teil 2 von 3"))) << r.errorText(de).toStdString();
    EXPECT_TRUE(r.errorText(ja).contains(LLMException(LLMErrorType::unauthorized, "").userMessage(ja)));

    server.respondAlways(LlmProviderReplies::error(401, "bad key"));
    EXPECT_EQ(run(service().summarize(longTranscript(), "en")).errorMessage(), QString("All chunks failed"));
}

// The combining call can go wrong in two ways with opposite results: an error reply fails the
// whole summary, while a 200 without a readable answer falls back to the joined partial summaries
// and counts as success.
TEST_F(LlmNoteOperations, CombiningCallFailureOrMalformedReply) {
    // The handler outlives this call, so it copies `combine`. Its own counter starts at 0 for each
    // script; a shared one would already stand past 3 when the second script begins.
    auto serveCombine = [&](Response combine) {
        server.clearRequests();
        server.setHandler([=, call = 0](const LoopbackHttpServer::Request&) mutable {
            return ++call <= 3 ? LlmProviderReplies::chat(LLMProvider::anthropic, QString(450, 'p')) : combine;
        });
    };
    serveCombine(LlmProviderReplies::error(400, "too long"));
    EXPECT_EQ(run(service().summarize(longTranscript(), "en")).errorMessage(), QString("Chyba požiadavky: too long"));

    serveCombine(Response::json(200, R"({"unexpected": true})"));
    const LLMResponse joined = run(service().summarize(longTranscript(), "en"));
    EXPECT_TRUE(joined.success());
    EXPECT_EQ(joined.content(), QStringList(3, QString(450, 'p')).join("\n\n"));
}

// The operations tested here fail with the same message and send no request, except the title.
// That one falls back to the words of the note, with blanks collapsed and no model name, since no
// model was asked.
TEST_F(LlmNoteOperations, WithoutAKey) {
    settings->anthropicKey.reset();
    EXPECT_EQ(run(service().summarize("t", "en")).errorMessage(), LLMService::noApiKeyMessage());
    EXPECT_EQ(lastEntry().errorMessage, LLMService::noApiKeyMessage());
    EXPECT_FALSE(lastEntry().duration.has_value());
    EXPECT_EQ(run(service().generateTags("t", {}, "en")).errorMessage(), LLMService::noApiKeyMessage());
    EXPECT_EQ(run(service().generateTaskFromNote("t")).errorMessage(), LLMService::noApiKeyMessage());
    // The log keeps the English line; a screen says it in its own language.
    const L10n de = lookupL10n("de");
    EXPECT_EQ(run(service().generateTaskFromNote("t")).errorText(de), de.configureLlmApiKey());
    EXPECT_EQ(run(service().summarize("t", "en")).errorText(de), de.configureLlmApiKey());
    EXPECT_EQ(run(service().suggestProject("t", {{"p", "Project", {}, {}}})).errorMessage(), LLMService::noApiKeyMessage());
    const LLMResponse title = run(service().generateTitle("  Call   the plumber about the leak  ", "en"));
    EXPECT_TRUE(title.success());
    EXPECT_EQ(title.content(), QString("Call the plumber about the leak"));
    EXPECT_FALSE(title.modelName().has_value());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(LlmNoteOperations, TitleSeesAtMost2000CharactersAndFallsBackOnMalformedReply) {
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, "A title"));
    EXPECT_EQ(run(service().generateTitle(QString(3000, 'w'), "de")).content(), QString("A title"));
    EXPECT_TRUE(promptOf(server.requests()[0]).endsWith("Transcript:\n" + QString(2000, 'w')));

    // A reply without an answer gives the caller a title made from the transcript, yet the log
    // entry says failed, because the model itself produced nothing usable.
    server.respondAlways(Response::json(200, "{}"));
    const LLMResponse fallback = run(service().generateTitle("Spoken words", "de"));
    EXPECT_EQ(fallback.content(), QString("Spoken words"));
    EXPECT_EQ(lastEntry().type, AIOperationType::generateTitle);
    EXPECT_EQ(lastEntry().result, AIOperationResult::failed);

    server.respondAlways(LlmProviderReplies::error(429, "slow down"));
    EXPECT_FALSE(run(service().generateTitle("Spoken words", "de")).success());  // a failed reply is not replaced
}

TEST_F(LlmNoteOperations, TagsTaskAndProjectRequests) {
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, R"({"tags": ["garden"]})"));
    const LLMResponse tags = run(service().generateTags("t", {"home"}, "en", QString("ctx")));
    EXPECT_EQ(tags.extractTags(), QStringList{"garden"});
    EXPECT_EQ(lastEntry().type, AIOperationType::generateTags);

    server.clearRequests();
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, R"({"hasTask": false})"));
    const int entriesBefore = AIActivityLogService::instance().entries().size();
    // section('_', 1, 1) takes the second field of the id, counted from 0, so a_17_b gives 17. If
    // that number is the same after the call, no entry was added. The size check keeps lastEntry()
    // from reading an empty list.
    const qint64 lastIdBefore = entriesBefore ? lastEntry().id.section('_', 1, 1).toLongLong() : 0;
    EXPECT_EQ(run(service().generateTaskFromNote("t")).extractTask()->hasTask, false);
    EXPECT_TRUE(promptOf(server.requests()[0]).startsWith("You are helping to convert a single voice note"));
    EXPECT_EQ(entriesBefore ? lastEntry().id.section('_', 1, 1).toLongLong() : 0, lastIdBefore);  // not recorded

    EXPECT_EQ(run(service().suggestProject("t", {})).errorMessage(), QString("No eligible projects"));
    EXPECT_EQ(lastEntry().type, AIOperationType::suggestProject);

    // Swapping the keys moves the service to OpenAI, whose request body shows the JSON mode as
    // response_format.
    settings->anthropicKey.reset();
    settings->openaiKey = "o";
    server.clearRequests();
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::openai, R"({"projectId": "p1", "confidence": 0.9})"));
    const LLMResponse project = run(service().suggestProject("t", {{"p1", "Garden", {}, {}}}));
    EXPECT_EQ(project.extractProjectSuggestion()->projectId, QString("p1"));
    EXPECT_EQ(bodyOf(server.requests()[0])["response_format"].toObject()["type"].toString(), "json_object");
}

}  // namespace
