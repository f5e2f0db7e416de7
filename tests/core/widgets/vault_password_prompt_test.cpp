// The vault prompt between a flow and its dialog: a wrong password keeps the question
// open, and a prompt that goes while a flow waits for its answer (its page closed)
// answers that flow as cancelled, so the flow ends instead of waiting for good.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "core/widgets/vault_password_form.h"
#include "core/widgets/vault_password_prompt.h"
#include "support/frame_probe.h"
#include "support/scripted_password_dialog.h"

namespace quillora::test {
namespace {

QCoro::Task<void> unlockFlow(VaultPasswordPrompt* prompt, int* liveFrames, std::optional<VaultPasswordPrompt::Unlock>* outcome,
                             int* checks) {
    const FrameProbe probe(*liveFrames);
    const VaultPasswordPrompt::Check check = [checks](QString password) -> QCoro::Task<bool> {
        ++*checks;
        co_return password == QLatin1String("right");
    };
    *outcome = co_await prompt->unlock(check);
}

QCoro::Task<void> askFlow(VaultPasswordPrompt* prompt, int* liveFrames, std::optional<std::optional<QString>>* outcome) {
    const FrameProbe probe(*liveFrames);
    *outcome = co_await prompt->ask(VaultPasswordForm::Setup);
}

TEST(VaultPasswordPrompt, AWrongPasswordKeepsTheQuestionOpenUntilTheRightOne) {
    VaultPasswordPrompt prompt;
    ScriptedPasswordDialog dialog(&prompt, {"wrong", "again wrong", "right"});
    int live = 0, checks = 0;
    std::optional<VaultPasswordPrompt::Unlock> outcome;
    unlockFlow(&prompt, &live, &outcome, &checks);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    EXPECT_EQ(*outcome, VaultPasswordPrompt::Unlock::opened);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(dialog.rejections, (QStringList{"vaultWrongPassword", "vaultWrongPassword"}));
    EXPECT_FALSE(dialog.openAtRejection.contains(false));
    EXPECT_EQ(dialog.opened, 1);
    EXPECT_EQ(dialog.closed, 1);
    EXPECT_EQ(live, 0);
}

TEST(VaultPasswordPrompt, APromptThatGoesWhileAFlowWaitsAnswersItAsCancelled) {
    struct Case {
        const char* name;
        bool unlocking;
    } cases[] = {{"an unlock", true}, {"a question", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prompt = std::make_unique<VaultPasswordPrompt>();
        QSignalSpy opened(prompt.get(), &VaultPasswordPrompt::opened);
        int live = 0, checks = 0;
        std::optional<VaultPasswordPrompt::Unlock> unlocked;
        std::optional<std::optional<QString>> asked;
        if (c.unlocking)
            unlockFlow(prompt.get(), &live, &unlocked, &checks);
        else
            askFlow(prompt.get(), &live, &asked);
        ASSERT_EQ(opened.count(), 1);
        // An answer on its way when the page goes is not taken either.
        prompt->answer(QStringLiteral("right"));
        ASSERT_EQ(live, 1);

        prompt.reset();
        EXPECT_EQ(live, 0) << "the waiting flow was left suspended";
        if (c.unlocking)
            EXPECT_EQ(unlocked, std::optional<VaultPasswordPrompt::Unlock>(VaultPasswordPrompt::Unlock::cancelled));
        else
            EXPECT_EQ(asked, std::optional<std::optional<QString>>(std::optional<QString>()));
        QTest::qWait(20);
        EXPECT_EQ(checks, 0);
    }
}

}  // namespace
}  // namespace quillora::test
