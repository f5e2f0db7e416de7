#include <gtest/gtest.h>
#include <memory>

#include "core/services/ai_activity_log_service.h"
#include "qt_print.h"

using namespace quillora;

namespace {

AIActivityLogService& log() { return AIActivityLogService::instance(); }

TEST(AIActivityLog, KeepsTheLastTwentyRunsAndCallsListeners) {
    // The listener stays registered for the process: it must not point into this test's frame.
    auto notified = std::make_shared<int>(0);
    log().addListener([notified] { ++*notified; });
    QStringList ids;
    for (int i = 0; i < 21; ++i) {
        ids.append(log().startOperation(AIOperationType::generateTags));
        log().logSuccess(AIOperationType::generateTags, ids.last(), QString("groq"), QString("GPT-OSS 120B"),
                         std::chrono::milliseconds(i));
    }
    ASSERT_EQ(log().entries().size(), 20);
    EXPECT_EQ(log().entries().first().id, ids[1]);
    EXPECT_EQ(log().entries().last().id, ids[20]);
    EXPECT_EQ(*notified, 21);
}

TEST(AIActivityLog, OperationIdsCountUpWhateverOrderTheyEnd) {
    const QString a = log().startOperation(AIOperationType::summarize);
    const QString b = log().startOperation(AIOperationType::summarize);
    EXPECT_TRUE(a.startsWith("ai_"));
    EXPECT_EQ(b.section('_', 1, 1).toLongLong(), a.section('_', 1, 1).toLongLong() + 1);
    log().logSuccess(AIOperationType::summarize, b, {}, {}, {});
    log().logSuccess(AIOperationType::summarize, a, {}, {}, {});
    EXPECT_EQ(log().entries().last().id, a);
}

TEST(AIActivityLog, JsonFormOmitsAbsentFields) {
    log().logSuccess(AIOperationType::summarize, "ai_x", QString("anthropic"), QString("Claude Haiku 4.5"),
                     std::chrono::milliseconds(1500));
    QJsonObject ok = log().entries().last().toJson();
    EXPECT_EQ(ok["type"].toString(), "summarize");
    EXPECT_EQ(ok["result"].toString(), "success");
    EXPECT_EQ(ok["durationMs"].toInteger(), 1500);
    EXPECT_FALSE(ok.contains("errorMessage"));

    log().logFailure(AIOperationType::suggestProject, "ai_y", AIOperationResult::rateLimited, QString("slow"));
    QJsonObject failed = log().entries().last().toJson();
    EXPECT_EQ(failed["result"].toString(), "rateLimited");
    EXPECT_EQ(failed["errorMessage"].toString(), "slow");
    EXPECT_FALSE(failed.contains("durationMs"));
    EXPECT_FALSE(failed.contains("provider"));
    EXPECT_EQ(aiOperationResultText(AIOperationResult::unauthorized), "AIOperationResult.unauthorized");
}

TEST(AIActivityLog, ErrorTextsAreRedactedThenCut) {
    const QString openai = "sk-" + QString(24, 'A');
    const QString anthropic = "sk-ant-api03-" + QString(30, 'b');
    const QString google = "AIza" + QString(35, 'C');
    const auto sanitized = AIActivityLogService::sanitizeError("keys " + openai + " " + anthropic + " " + google);
    EXPECT_EQ(sanitized, QString("keys [REDACTED] [REDACTED] [REDACTED]"));

    EXPECT_EQ(AIActivityLogService::sanitizeError(QString(500, 'e'))->size(), 200);
    // A key across the 200th character is removed whole, not left half readable.
    const auto straddling = AIActivityLogService::sanitizeError(QString(180, 'x') + " " + openai);
    EXPECT_EQ(straddling, QString(180, 'x') + " [REDACTED]");
    EXPECT_FALSE(AIActivityLogService::sanitizeError(std::nullopt).has_value());
}

}  // namespace
