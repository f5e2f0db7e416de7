// One sheet at a time, at most one per rejected model in 30 minutes.
#include "features/settings/widgets/model_rejected_listener_controller.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "core/services/llm/model_rejection_notifier.h"

namespace quillora::test {

namespace {

// Each rejection carries the same provider message, "model_not_found", which the last test reads
// back through providerMessage. Only the model, the replacement and the provider vary.
ModelRejection rejection(const QString& model, std::optional<QString> replacement = std::nullopt,
                         LLMProvider provider = LLMProvider::openai) {
    return ModelRejection{provider, model, std::move(replacement), QStringLiteral("model_not_found")};
}

// The fixture drives the controller through the real shared notifier, with a clock that the test
// owns.
class ModelRejectedListenerTest : public ::testing::Test {
protected:
    // Declared ahead of the listener, whose clock lambda reads it through this, so the time is set
    // before the listener is built. Changing it moves the listener's time without any waiting.
    QDateTime now = QDateTime(QDate(2026, 6, 1), QTime(12, 0));
    ModelRejectedListenerController listener{nullptr, [this] { return now; }};
    QSignalSpy opened{&listener, &ModelRejectedListenerController::sheetChanged};

    // Publishes on the shared stream, as the client does, and lets it arrive.
    void reject(const ModelRejection& r) {
        ModelRejectionNotifier::instance()->publish(r);
        QCoreApplication::processEvents();
    }
    void advanceMinutes(int minutes) { now = now.addSecs(minutes * 60); }
};

}  // namespace

TEST_F(ModelRejectedListenerTest, TheSameModelOpensOneSheetPerThirtyMinutes) {
    reject(rejection("gpt-old"));
    ASSERT_TRUE(listener.isSheetOpen());
    // The sheet has to be closed here, otherwise the next rejection would be dropped because a
    // sheet is open and not because of the time limit.
    listener.sheetClosed();
    advanceMinutes(29);
    reject(rejection("gpt-old"));
    EXPECT_FALSE(listener.isSheetOpen()) << "29 minutes after the first";
    // 29 + 1 = 30 minutes since the sheet opened. The rejection dropped at minute 29 must not
    // restart the count, or only one minute would have passed here. The limit itself already
    // allows a new sheet.
    advanceMinutes(1);
    reject(rejection("gpt-old"));
    EXPECT_TRUE(listener.isSheetOpen()) << "exactly 30 minutes after the first";
}

TEST_F(ModelRejectedListenerTest, ARejectionWhileASheetIsOpenIsDroppedNotQueued) {
    reject(rejection("model-a"));
    reject(rejection("model-b", QStringLiteral("model-c")));
    EXPECT_EQ(listener.rejectedModelId(), "model-a");
    listener.sheetClosed();
    // Gives a wrongly queued sheet the chance to open before the check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(listener.isSheetOpen()) << "B was not queued";
    // The clock has not moved since model-a's sheet, so this also shows that the limit is kept per
    // model.
    reject(rejection("model-b", QStringLiteral("model-c")));
    ASSERT_TRUE(listener.isSheetOpen()) << "B's next rejection shows, its drop recorded no time";
    EXPECT_EQ(listener.rejectedModelId(), "model-b");
    EXPECT_TRUE(listener.hasReplacement());
    EXPECT_EQ(listener.replacementModelId(), "model-c");
}

TEST_F(ModelRejectedListenerTest, NothingOpensWhileTheListenerIsNotShown) {
    listener.setShown(false);
    reject(rejection("gpt-old"));
    EXPECT_FALSE(listener.isSheetOpen());
    listener.setShown(true);
    EXPECT_FALSE(listener.isSheetOpen()) << "a dropped event was held for later";
    // Sent at the same time as the dropped one, so any recorded time would block it.
    reject(rejection("gpt-old"));
    EXPECT_TRUE(listener.isSheetOpen()) << "a dropped event leaves no time behind";
}

TEST_F(ModelRejectedListenerTest, TheSheetNamesTheProviderAndLeadsToTheModelSettings) {
    const QList<QPair<LLMProvider, QString>> names = {{LLMProvider::anthropic, "Anthropic"},
                                                      {LLMProvider::openai, "OpenAI"},
                                                      {LLMProvider::gemini, "Google Gemini"},
                                                      {LLMProvider::groq, "Groq"}};
    for (const auto& [provider, name] : names) EXPECT_EQ(ModelRejectedListenerController::displayName(provider), name);

    reject(rejection("claude-old", std::nullopt, LLMProvider::anthropic));
    EXPECT_EQ(listener.providerName(), "Anthropic");
    EXPECT_FALSE(listener.hasReplacement());
    EXPECT_EQ(listener.providerMessage(), "model_not_found");
    QSignalSpy settings(&listener, &ModelRejectedListenerController::openSettingsRequested);
    // Choosing a model both closes the sheet and emits one settings request, whose first argument
    // is the "llm" section.
    listener.chooseModel();
    EXPECT_FALSE(listener.isSheetOpen());
    ASSERT_EQ(settings.count(), 1);
    EXPECT_EQ(settings.first().first().toString(), "llm");
}

}  // namespace quillora::test
