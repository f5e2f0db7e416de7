// A first run in a real window: the four pages on each path (a Groq key checked against
// a loopback Groq, the user's own provider in the settings, a local Whisper model fetched
// from a loopback hub), leaving by finishing and by skipping, and a second start that goes
// straight to the home screen, where the provider picker is offered once.
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTest>

#include "core/services/diagnostics/crash_report_client.h"
#include "core/theme/app_theme.h"
#include "core/services/transcription/transcription_provider.h"
#include "features/onboarding/services/onboarding_service.h"
#include "features/onboarding/ui/onboarding_app_fixture.h"

namespace quillora::test {

using OnboardingFlowTest = OnboardingAppTest;

TEST_F(OnboardingFlowTest, AGroqKeyFromTheClipboardSetsEverythingUpAndSkipsTheAiPage) {
    start();
    ASSERT_TRUE(app->showOnboarding());
    ASSERT_TRUE(onPage(0));
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));

    // A wrong key typed by hand is refused by Groq.
    click("groqKeyField");
    for (const QChar c : QStringLiteral("gsk_") + QString(40, 'w')) QTest::keyClick(&page->view(), c.toLatin1());
    QTest::keyClick(&page->view(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return item("groqKeyError") != nullptr; }));
    EXPECT_EQ(item("groqKeyErrorText")->property("text").toString(), "Groq key is not valid — verification failed.");

    QGuiApplication::clipboard()->setText("  " + kKey + "\n");
    click("groqPaste");
    ASSERT_TRUE(waitFor([&] { return item("groqSave") && item("groqSave")->property("text").toString() == "Saved — continue"; }));
    click("groqSave");
    ASSERT_TRUE(onPage(3));
    click("onboardingStart");
    ASSERT_TRUE(homeShown());
    EXPECT_FALSE(app->showOnboarding());

    EXPECT_EQ(TaskWaiter::wait(settings->getGroqApiKey()), kKey);
    EXPECT_EQ(row("llm_provider"), "groq");
    EXPECT_EQ(row("transcription_provider"), "groq");
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant("true"));
    const int checks = std::count_if(server.requests().begin(), server.requests().end(),
                                     [](const auto& r) { return r.path() == "/openai/v1/models"; });
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(printed.join('\n').contains(kKey)) << "the key reached the log";
    // The presses reached the diagnostics as breadcrumbs of their controls.
    QStringList pressed;
    for (const auto& crumb : CrashReportClient::instance().breadcrumbs())
        if (crumb.category == QLatin1String("onboarding.action")) pressed << crumb.data.value("action").toString();
    for (const char* action : {"welcomeContinue", "pasteGroqKey", "saveGroqKey", "complete"})
        EXPECT_TRUE(pressed.contains(action)) << action << " in " << pressed.join(',').toStdString();
    // With a key there is nothing to offer on the home screen.
    QTest::qWait(300);
    EXPECT_EQ(item("groqProviderPickerSheet"), nullptr);
}

TEST_F(OnboardingFlowTest, TheOwnProviderOpensTheSettingsAboveThePagesTwice) {
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    click("onboardingOwnProvider");
    ASSERT_TRUE(waitFor([&] { return onboardingNavigator()->currentRoute() == "settings"; }));
    ASSERT_TRUE(waitFor([&] { return item("settingsScreen") != nullptr; }));
    QTest::keyClick(&page->view(), Qt::Key_Escape);
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(onboardingNavigator()->depth(), 1);
    click("onboardingGemini");
    ASSERT_TRUE(waitFor([&] { return onboardingNavigator()->currentRoute() == "settings"; }));
    ASSERT_TRUE(onboardingNavigator()->back());
    ASSERT_TRUE(onPage(3));
    click("onboardingStart");
    ASSERT_TRUE(homeShown());
    EXPECT_EQ(preferences->values.value(OnboardingService::completedKey), QVariant("true"));
}

TEST_F(OnboardingFlowTest, ALocalModelIsFetchedThenTheUserSkipsAndTheNextStartGoesHome) {
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    click("onboardingWhisper");
    click("whisperPickerRow_base");
    click("whisperPickerDownload");
    ASSERT_TRUE(waitFor([&] { return item("confirmDialogMessage") != nullptr; }));
    EXPECT_EQ(item("confirmDialogMessage")->property("text").toString(), "Model size: ~141 MB");
    click("confirmDialogConfirm");
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(row("whisper_local_model"), "base");
    EXPECT_EQ(row("transcription_provider"), "whisperLocal");
    EXPECT_TRUE(QFileInfo(models.filePath("ggml-base.bin")).size() > 1'000'000);

    click("onboardingSkipAi");
    ASSERT_TRUE(onPage(3));
    click("onboarding-skip");
    ASSERT_TRUE(homeShown());
    EXPECT_EQ(preferences->values.value(OnboardingService::skippedKey), QVariant("true"));
    EXPECT_FALSE(preferences->values.contains(OnboardingService::completedKey));

    start();
    EXPECT_FALSE(app->showOnboarding());
    ASSERT_TRUE(homeShown());
    EXPECT_EQ(item("onboardingScreen"), nullptr);
}

// The model picker of the first run is a dialog like any other: it shades the pages but
// not the title bar, which still takes the pointer, and Esc closes the picker alone.
TEST_F(OnboardingFlowTest, TheModelPickerLeavesTheTitleBarAsItIsAndClosesWithEsc) {
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    const int barHeight = AppTheme::titleBarHeight();
    const QImage before = page->view().grabWindow();
    click("onboardingWhisper");
    ASSERT_TRUE(waitFor([&] { return item("whisperPickerDownload") != nullptr; }));
    QTest::qWait(400);
    const QImage after = page->view().grabWindow();
    ASSERT_EQ(before.size(), after.size());
    int changed = 0;
    for (int y = 0; y < barHeight * before.devicePixelRatio(); ++y)
        for (int x = 0; x < before.width(); ++x) changed += before.pixel(x, y) != after.pixel(x, y);
    EXPECT_EQ(changed, 0) << "the title bar was shaded";

    QTest::keyClick(&page->view(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return item("whisperPickerDownload") == nullptr; })) << "Esc left the picker open";
    EXPECT_EQ(currentPage(), 1);
    EXPECT_EQ(row("whisper_local_model"), std::nullopt);

    // Open again: the bar's drag area has the press, not the dialog's shade.
    click("onboardingWhisper");
    ASSERT_TRUE(waitFor([&] { return item("whisperPickerDownload") != nullptr; }));
    QTest::qWait(400);
    QQuickItem* drag = item("desktopTitleBarDragArea");
    ASSERT_TRUE(drag);
    QTest::mousePress(&page->view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, barHeight / 2));
    EXPECT_TRUE(drag->property("pressed").toBool());
    QTest::mouseRelease(&page->view(), Qt::LeftButton, Qt::NoModifier, QPoint(100, barHeight / 2));
    QTest::qWait(300);
    EXPECT_NE(item("whisperPickerDownload"), nullptr) << "a press on the title bar closed the picker";
}

// The same road with the keyboard alone: the picker opens on the chosen model, the arrow
// up chooses the one before it, Enter downloads it and Enter again confirms the size.
TEST_F(OnboardingFlowTest, AModelIsChosenAndFetchedWithTheKeyboardAlone) {
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    click("onboardingWhisper");
    ASSERT_TRUE(waitFor([&] { return item("whisperPickerDownload") != nullptr; }));
    QTest::qWait(400);
    EXPECT_TRUE(item("whisperPickerRow_small")->hasActiveFocus());
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Return}) {
        QTest::keyClick(&page->view(), key);
        QTest::qWait(100);
    }
    ASSERT_TRUE(waitFor([&] { return item("confirmDialogMessage") != nullptr; }));
    EXPECT_EQ(item("confirmDialogMessage")->property("text").toString(), "Model size: ~141 MB");
    QTest::qWait(300);
    QTest::keyClick(&page->view(), Qt::Key_Return);
    ASSERT_TRUE(onPage(2));
    EXPECT_EQ(row("whisper_local_model"), "base");
}

TEST_F(OnboardingFlowTest, SkippingAtOnceLeavesAndTheHomeScreenOffersThePickerOnce) {
    // Groq chosen for transcription, but no key: the picker comes first, then the notice.
    TaskWaiter::wait(settings->setTranscriptionProvider(TranscriptionProvider::groq));
    start();
    ASSERT_TRUE(onPage(0));
    click("onboarding-skip");
    ASSERT_TRUE(homeShown());
    ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") != nullptr; }));
    EXPECT_EQ(preferences->values.value(OnboardingService::providerPickerShownKey), QVariant("true"));
    QTest::qWait(300);
    // A click outside does not close it; Esc goes on without a provider, as "Skip" does.
    QTest::mouseClick(&page->view(), Qt::LeftButton, Qt::NoModifier, QPoint(windowSize.width() / 2, 60));
    QTest::qWait(200);
    ASSERT_NE(item("groqProviderPickerSheet"), nullptr);
    QTest::keyClick(&page->view(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") == nullptr; }));
    // The notice that follows opens the transcription settings.
    ASSERT_TRUE(waitFor([&] { return item("confirmDialogConfirm") != nullptr; }));
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitFor([&] { return app->navigator().currentRoute() == "settings"; }));
    EXPECT_EQ(app->navigator().currentArguments().value("section"), "transcription");
    ASSERT_TRUE(waitFor([&] { return item("settingsGroup_transcription_body") != nullptr; })) << "the settings never loaded";

    start();
    ASSERT_TRUE(homeShown());
    QTest::qWait(500);
    EXPECT_EQ(item("groqProviderPickerSheet"), nullptr) << "the picker came back";
}

}  // namespace quillora::test
