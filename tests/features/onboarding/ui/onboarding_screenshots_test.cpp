// Pictures of every first-run page, the offline-model picker and the provider picker
// sheet in English, Slovak, Japanese, German and Chinese (build/screenshots/), each checked
// for characters no font draws, for texts that do not fit and for texts of another language.
#include <QQuickWindow>
#include <QTest>
#include <functional>

#include "core/services/transcription/transcription_provider.h"
#include "core/theme/app_theme.h"
#include "features/onboarding/ui/onboarding_app_fixture.h"
#include "support/foreign_text_audit.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {

namespace {

class OnboardingScreenshotsTest : public OnboardingAppTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Saves the window as it is now and checks the texts a person would see.
    void picture(const QString& name) {
        QTest::qWait(500);  // slides and dialogs settle
        const QString file = name + "_" + QString::fromLatin1(GetParam());
        EXPECT_TRUE(saveScreenshot(page->view(), file)) << file.toStdString();
        QQuickItem* root = page->view().contentItem();
        const QStringList missing = ScreenTextAudit::missingGlyphs(root);
        EXPECT_TRUE(missing.isEmpty()) << file.toStdString() << ":\n" << missing.join('\n').toStdString();
        const QStringList clipped = ScreenTextAudit::clippedTexts(root);
        EXPECT_TRUE(clipped.isEmpty()) << file.toStdString() << ":\n" << clipped.join('\n').toStdString();
        const QStringList foreign = ForeignTextAudit::foreignTexts(root, QString::fromLatin1(GetParam()));
        EXPECT_TRUE(foreign.isEmpty()) << file.toStdString() << ":\n" << foreign.join('\n').toStdString();
    }
};

}  // namespace

TEST_P(OnboardingScreenshotsTest, EveryPageAndThePickerSheet) {
    TaskWaiter::wait(settings->setAppLanguage(QString::fromLatin1(GetParam())));
    TaskWaiter::wait(settings->setTranscriptionProvider(TranscriptionProvider::groq));
    start();
    ASSERT_TRUE(onPage(0));
    picture("onboarding_welcome");
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    picture("onboarding_provider");

    // A refused key shows its red line under the save button.
    click("groqKeyField");
    for (const QChar c : QStringLiteral("gsk_") + QString(40, 'w')) QTest::keyClick(&page->view(), c.toLatin1());
    QTest::keyClick(&page->view(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return item("groqKeyError") != nullptr; }));
    picture("onboarding_provider_key_refused");

    click("onboardingWhisper");
    ASSERT_TRUE(waitFor([&] { return item("whisperPickerDownload") != nullptr; }));
    picture("onboarding_whisper_picker");
    click("whisperPickerCancel");
    ASSERT_TRUE(waitFor([&] { return item("whisperPickerDownload") == nullptr; }));

    click("onboardingLater");
    ASSERT_TRUE(onPage(2));
    picture("onboarding_ai");
    click("onboardingSkipAi");
    ASSERT_TRUE(onPage(3));
    picture("onboarding_features");

    click("onboarding-skip");
    ASSERT_TRUE(homeShown());
    ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") != nullptr; }));
    picture("provider_picker_sheet");
}

// The AI page's recommended card carries its badge right after its title, not at the
// card's far edge, as the Groq card does.
TEST_P(OnboardingScreenshotsTest, TheRecommendedBadgeStandsRightAfterTheAiCardsTitle) {
    TaskWaiter::wait(settings->setAppLanguage(QString::fromLatin1(GetParam())));
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    click("onboardingLater");
    ASSERT_TRUE(onPage(2));
    QTest::qWait(400);
    QQuickItem* card = item("onboardingGemini");
    ASSERT_TRUE(card);
    const std::function<QQuickItem*(QQuickItem*, const QString&)> textItem = [&](QQuickItem* root, const QString& text) -> QQuickItem* {
        if (root->inherits("QQuickText") && root->property("text").toString() == text) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = textItem(child, text)) return found;
        return nullptr;
    };
    const L10n& t = page->l10n().current();
    QQuickItem* title = textItem(card, t.onboardingAiGemini());
    QQuickItem* badge = textItem(card, t.onboardingRecommended());
    ASSERT_TRUE(title && badge);
    const qreal titleEnd = title->mapToItem(card, QPointF(title->property("contentWidth").toReal(), 0)).x();
    const qreal badgeStart = badge->mapToItem(card, QPointF(0, 0)).x();
    EXPECT_GT(badgeStart, titleEnd);
    EXPECT_LE(badgeStart - titleEnd, 24.0) << "the badge stands " << badgeStart - titleEnd << " px after the title";
}

// The smallest window the application allows: the pages scroll, nothing is cut off.
TEST_P(OnboardingScreenshotsTest, TheProviderPageInTheSmallestWindow) {
    windowSize = QSize(600, 500);
    TaskWaiter::wait(settings->setAppLanguage(QString::fromLatin1(GetParam())));
    start();
    click("onboardingContinue");
    ASSERT_TRUE(onPage(1));
    picture("onboarding_provider_600x500");
}

INSTANTIATE_TEST_SUITE_P(Languages, OnboardingScreenshotsTest, ::testing::Values("en", "sk", "ja", "de", "zh"),
                         [](const auto& info) { return std::string(info.param); });

// The provider sheet as home shows it after the first run, at a usual window and at the
// smallest one, in English, German and French: inside the window and below its title bar,
// every text whole, its scroll bar shown where it scrolls, its last way out in reach.
class ProviderSheetInTheWindowTest : public OnboardingScreenshotsTest {};

TEST_P(ProviderSheetInTheWindowTest, TheSheetStaysInsideTheWindowAtEachSize) {
    TaskWaiter::wait(settings->setAppLanguage(QString::fromLatin1(GetParam())));
    preferences->values.insert(OnboardingService::completedKey, QStringLiteral("true"));
    for (const QSize size : {QSize(900, 700), QSize(600, 500)}) {
        SCOPED_TRACE(QString::number(size.width()).toStdString());
        // Each start asks again, as a first start after the pages does.
        preferences->values.remove(OnboardingService::providerPickerShownKey);
        windowSize = size;
        start();
        ASSERT_TRUE(homeShown());
        ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") != nullptr; }));
        picture(QStringLiteral("provider_picker_sheet_%1x%2").arg(size.width()).arg(size.height()));
        const QRectF window(0, 0, page->view().width(), page->view().height());
        for (const QString& name : {QStringLiteral("groqProviderPickerSheet"), QStringLiteral("groqPickerTitle")}) {
            QQuickItem* part = item(name);
            ASSERT_TRUE(part) << name.toStdString();
            const QRectF drawn = part->mapRectToScene(QRectF(0, 0, part->width(), part->height()));
            EXPECT_GE(drawn.left(), window.left()) << name.toStdString();
            EXPECT_LE(drawn.right(), window.right()) << name.toStdString();
            if (name == "groqPickerTitle") {
                EXPECT_GE(drawn.top(), AppTheme::titleBarHeight()) << "the title lies under the title bar";
            }
        }
        // Taller than the window allows, the sheet scrolls, and says so at rest with its bar:
        // else its last card stands cut at the window's lower edge with nothing to tell why.
        QQuickItem* bar = item("bottomSheetScrollBar");
        ASSERT_TRUE(bar);
        QQuickItem* scroller = bar->parentItem();
        ASSERT_TRUE(scroller);
        if (scroller->property("contentHeight").toReal() > scroller->height()) {
            auto* handle = bar->property("contentItem").value<QQuickItem*>();
            ASSERT_TRUE(handle);
            EXPECT_GT(handle->opacity(), 0.0) << "the sheet is cut off at its foot and shows no scroll bar";
            const QRectF drawn = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
            EXPECT_LE(drawn.bottom(), window.bottom());
            EXPECT_LE(drawn.right(), window.right());
        }
        // The last way out is in sight once the sheet is scrolled to its end.
        click("groqPickerSkip");
        ASSERT_TRUE(waitFor([&] { return item("groqProviderPickerSheet") == nullptr; })) << "Skip did not close it";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProviderSheetInTheWindowTest, ::testing::Values("en", "de", "fr"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace quillora::test
