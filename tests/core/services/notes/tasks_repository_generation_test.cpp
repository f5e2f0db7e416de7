#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/services/notes/task_response_parser.h"
#include "servers/llm_provider_replies.h"
#include "tasks_repository_fixture.h"

namespace quillora::test {
namespace {

using Response = LoopbackHttpServer::Response;

struct Expected {
    bool hasTask = false;
    std::optional<QString> title{};
    std::optional<QDateTime> due{};
    std::optional<QString> notes{};
    // The model could not be asked or gave no usable answer (not: it found no task).
    bool modelFailed = false;
};

struct GenerationCase {
    const char* name;
    Response reply;
    Expected expected;
};

Response chat(const QString& text) { return LlmProviderReplies::chat(LLMProvider::anthropic, text); }

const QDateTime kMarch12(QDate(2026, 3, 12), QTime(23, 59));
const QDateTime kTomorrow(QDate(2026, 3, 11), QTime(23, 59));

TEST_F(TasksRepositoryTest, TaskFromANoteThroughTheModel) {
    const QList<GenerationCase> cases{
        {"bare JSON",
         chat(R"({"hasTask": true, "task": "Call the bank", "dueDate": "2026-03-12", "notes": "Ask about fees"})"),
         {true, "Call the bank", kMarch12, "Ask about fees"}},
        {"JSON in a fenced block among prose",
         chat("Here it is:\n```json\n{\"hasTask\": true, \"task\": \"Send the invoice\", \"dueDate\": null}\n```"),
         {true, "Send the invoice", std::nullopt, std::nullopt}},
        {"JSON naming no task", chat(R"({"hasTask": false})"), {}},
        {"JSON due text null", chat(R"({"hasTask": true, "task": "Water plants", "dueDate": "null", "notes": ""})"),
         {true, "Water plants", std::nullopt, std::nullopt}},
        {"line answer",
         chat("TASK: Call the bank\nDUE DATE: tomorrow\nNOTES: first line\nsecond line"),
         {true, "Call the bank", kTomorrow, "first line\nsecond line"}},
        {"line answer saying there is none", chat("TASK: No task found in this note"), {}},
        {"prose without any task", chat("I am not sure what you mean."), {}},
        {"cut-off JSON", chat(R"({"hasTask": true, "task": "Call)"), {}},
        {"empty content", chat(""), {}},
        {"provider error", LlmProviderReplies::error(401, "invalid x-api-key"), {.modelFailed = true}},
        {"server drops the connection", Response::dropped(), {.modelFailed = true}},
        {"body that is not a chat answer", Response::json(200, "{\"unexpected\": 1}"), {.modelFailed = true}},
    };
    for (const GenerationCase& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.respondAlways(c.reply);
        ParsedTask parsed;
        try {
            parsed = run(repo->generateTaskFromNote("Tomorrow I have to call the bank about the fees."));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "threw: " << e.what();
            continue;
        }
        EXPECT_FALSE(server.requests().isEmpty());
        EXPECT_EQ(parsed.hasTask, c.expected.hasTask);
        EXPECT_EQ(parsed.title, c.expected.title);
        EXPECT_EQ(parsed.dueDate, c.expected.due);
        EXPECT_EQ(parsed.notes, c.expected.notes);
        EXPECT_EQ(parsed.failedAnswer.has_value(), c.expected.modelFailed);
        if (parsed.failedAnswer) { EXPECT_FALSE(parsed.failedAnswer->success()); }
    }
}

TEST_F(TasksRepositoryTest, TheTranscriptReachesTheModel) {
    server.respondAlways(chat(R"({"hasTask": false})"));
    run(repo->generateTaskFromNote("Buy milk on the way home"));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(server.requests().first().body).object();
    const QString prompt = body["messages"].toArray().first().toObject()["content"].toString();
    EXPECT_TRUE(prompt.endsWith("Buy milk on the way home")) << prompt.right(80).toStdString();
}

TEST_F(TasksRepositoryTest, WronglyTypedJsonFailsTheCall) {
    for (const char* reply : {R"({"hasTask": "yes", "task": "Call"})", R"({"hasTask": true, "task": 42})",
                              R"({"hasTask": true, "task": "Call", "notes": ["a"]})"}) {
        SCOPED_TRACE(reply);
        server.respondAlways(chat(reply));
        EXPECT_THROW(run(repo->generateTaskFromNote("Call the bank")), TaskResponseTypeError);
    }
}

TEST_F(TasksRepositoryTest, NoKeyAsksNobody) {
    llmSettings->anthropicKey.reset();
    const ParsedTask parsed = run(repo->generateTaskFromNote("Call the bank"));
    EXPECT_FALSE(parsed.hasTask);
    EXPECT_EQ(parsed.title, std::nullopt);
    EXPECT_TRUE(parsed.failedAnswer.has_value()) << "no key is no answer, not a note without a task";
    EXPECT_TRUE(server.requests().isEmpty());
}

}  // namespace
}  // namespace quillora::test
