#include <gtest/gtest.h>
#include "qt_print.h"

#include "core/services/llm/llm_response.h"

using namespace quillora;

namespace {

LLMResponse reply(const QString& content) { return LLMResponse::ok(content); }

TEST(LLMResponseExtractJson, FindsTheObjectInsideFencesAndProse) {
    struct Case {
        const char* name;
        QString content;
        bool found;
        QString key;
    };
    const Case cases[] = {
        {"plain", R"({"a": 1})", true, "a"},
        {"fenced json", "```json\n{\"b\": 2}\n```", true, "b"},
        {"fenced without word", "```\n{\"c\": 3}\n```", true, "c"},
        {"prose before and after", "Sure! Here it is: {\"d\": 4} Hope this helps.", true, "d"},
        {"fence with trailing prose", "```json\n{\"e\": 5}\n```\nLet me know.", true, "e"},
        {"empty", "", false, ""},
        {"no braces", "no json here", false, ""},
        {"closing before opening", "} oops {", false, ""},
        {"array is not an object", "[1, 2, 3]", false, ""},
        {"truncated object", "{\"tags\": [\"a\", ", false, ""},
        {"malformed", "{tags: [a, b]}", false, ""},
    };
    for (const Case& c : cases) {
        const auto json = reply(c.content).extractJson();
        EXPECT_EQ(json.has_value(), c.found) << c.name;
        if (json && c.found) { EXPECT_TRUE(json->contains(c.key)) << c.name; }
    }
    EXPECT_FALSE(LLMResponse::failure("x").extractJson().has_value());
}

TEST(LLMResponseExtractTags, CleansTheJsonList) {
    const QString longTag(51, QLatin1Char('x'));
    const LLMResponse r = reply("```json\n{\"tags\": [\"#meeting\", \"follow-up\", \"\", \"" + longTag + "\"]}\n```");
    EXPECT_EQ(r.extractTags(), (QStringList{"meeting", "follow-up"}));
}

TEST(LLMResponseExtractTags, DropsNestedAndMarkerOnlyElements) {
    const LLMResponse r = reply(R"({"tags": ["--", "*work*", {"x": 1}, ["y"], 42, "  budget  "]})");
    EXPECT_EQ(r.extractTags(), (QStringList{"work", "42", "budget"}));
}

TEST(LLMResponseExtractTags, FallsBackToCommaSeparatedWords) {
    EXPECT_EQ(reply("alpha,  - beta , {g, gamma,").extractTags(), (QStringList{"alpha", "beta", "gamma"}));
    // A "tags" member that is a text: the whole content is split; its first piece starts with "{".
    EXPECT_EQ(reply(R"({"tags": "one, two"})").extractTags(), (QStringList{"two\"}"}));
    EXPECT_TRUE(LLMResponse::failure("boom").extractTags().isEmpty());
    EXPECT_TRUE(reply("").extractTags().isEmpty());
}

TEST(LLMResponseExtractTask, ReadsTaskAndOptionalFields) {
    const auto task = reply("Here you go: {\"hasTask\": true, \"task\": \"  Call Peter  \", \"dueDate\": null}")
                          .extractTask();
    ASSERT_TRUE(task.has_value());
    EXPECT_TRUE(task->hasTask);
    EXPECT_EQ(task->task, "Call Peter");
    EXPECT_FALSE(task->dueDate.has_value());
    EXPECT_FALSE(task->notes.has_value());

    const auto dated =
        reply(R"({"hasTask": true, "task": "Send report", "dueDate": "2025-03-07", "notes": "to Eva"})").extractTask();
    ASSERT_TRUE(dated.has_value());
    EXPECT_EQ(dated->dueDate, QString("2025-03-07"));
    EXPECT_EQ(dated->notes, QString("to Eva"));
}

TEST(LLMResponseExtractTask, RejectsWrongTypes) {
    struct Case {
        const char* content;
        bool present;
        bool hasTask;
    };
    const Case cases[] = {
        {R"({"hasTask": false})", true, false},
        {R"({"hasTask": "true", "task": "x"})", false, false},
        {R"({"hasTask": true})", false, false},
        {R"({"hasTask": true, "task": "   "})", false, false},
        {R"({"hasTask": true, "task": 7})", false, false},
        {R"({"task": "x"})", false, false},
        {"no json", false, false},
    };
    for (const Case& c : cases) {
        const auto task = reply(c.content).extractTask();
        EXPECT_EQ(task.has_value(), c.present) << c.content;
        if (task) { EXPECT_EQ(task->hasTask, c.hasTask) << c.content; }
    }
}

TEST(LLMResponseExtractProjectSuggestion, ClampsAndReadsIds) {
    const auto numeric = reply(R"({"projectId": 42, "confidence": 1.7, "reason": "r"})").extractProjectSuggestion();
    ASSERT_TRUE(numeric.has_value());
    EXPECT_EQ(numeric->projectId, QString("42"));
    EXPECT_DOUBLE_EQ(numeric->confidence, 1.0);

    const auto none = reply(R"({"projectId": null, "confidence": 0})").extractProjectSuggestion();
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->projectId.has_value());
    EXPECT_DOUBLE_EQ(none->confidence, 0.0);

    const auto negative = reply(R"({"projectId": "p1", "confidence": -3})").extractProjectSuggestion();
    ASSERT_TRUE(negative.has_value());
    EXPECT_DOUBLE_EQ(negative->confidence, 0.0);

    EXPECT_FALSE(reply(R"({"projectId": "p1"})").extractProjectSuggestion().has_value());
    EXPECT_FALSE(reply(R"({"projectId": "p1", "confidence": "high"})").extractProjectSuggestion().has_value());
    EXPECT_FALSE(reply("I think project p1").extractProjectSuggestion().has_value());
}

// Shapes of answers a model sends when it runs into its token limit, or that a fuzzer
// finds: each over a megabyte, read in one pass over it. A reader whose pattern tried the
// blanks again from each of them would take time quadratic in the answer (minutes here, far
// past the test run's time limit); the readers also still find what the answer holds.
const QString kBlanks = QString(" \n").repeated(600'000);

TEST(LLMResponseAdversarialAnswers, AFenceFollowedByBlanksIsReadByEveryParser) {
    // The fence is closed only after some text that follows the blanks, and prose with a
    // brace comes after it: only the fenced block holds the one object.
    const QString tail = kBlanks + "(cut)```\nSee {notes}.";
    EXPECT_EQ(reply("```json\n{\"tags\": [\"garden\", \"#roses\"]}" + tail).extractTags(),
              (QStringList{"garden", "roses"}));
    const auto task = reply("```json\n{\"hasTask\": true, \"task\": \"Call Anna\"}" + tail).extractTask();
    ASSERT_TRUE(task.has_value());
    EXPECT_EQ(task->task, "Call Anna");
    const auto project = reply("```\n{\"projectId\": \"p1\", \"confidence\": 0.8}" + tail).extractProjectSuggestion();
    ASSERT_TRUE(project.has_value());
    EXPECT_EQ(project->projectId, QString("p1"));

    // Cut off inside the block: no closing fence, the object before the blanks is read.
    EXPECT_EQ(reply("```json\n{\"tags\": [\"cut\"]}" + kBlanks).extractTags(), QStringList{"cut"});
    // Nothing but an opened fence and blanks, or fences and blanks only.
    EXPECT_FALSE(reply("```json" + kBlanks).extractJson().has_value());
    EXPECT_FALSE(reply(QString("```").repeated(50'000) + kBlanks).extractJson().has_value());
}

}  // namespace
