// The help page and the assistant on the X server: a section opens, a question typed and
// sent gets its answer, a failed one comes back to the field; both pages are pictured in
// English, Slovak, Japanese, German and Chinese and audited for missing glyphs, cut-off
// texts and texts of another language.
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QTest>

#include "core/services/llm/llm_service_fixture.h"
#include "features/help/screens/help_assistant_controller.h"
#include "features/help/screens/help_screen_content.h"
#include "support/foreign_text_audit.h"
#include "support/item_finder.h"
#include "support/qml_page_view.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {
namespace {

// Qt Quick Controls needs its style chosen before the first QML that imports it is loaded, so this
// runs while the globals are initialised, ahead of the tests.
const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// The parameter is the locale name. The base is already a googletest fixture, so only the
// parameter interface is added; TestWithParam would bring in a second Test base.
class HelpScreens : public LlmServiceTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        LlmServiceTest::SetUp();
        // The language is set before a page is shown, so the page is built with it from the start.
        page.l10n().setLocale(QString::fromLatin1(GetParam()));
    }

    QQuickItem* find(const QString& name) { return findItem(page.view().contentItem(), name); }
    void click(const QString& name) {
        QQuickItem* target = find(name);
        // A failed ASSERT ends click() but not the test that called it.
        ASSERT_NE(target, nullptr) << name.toStdString();
        page.click(target);
        QTest::qWait(50);
    }
    void type(const QString& text) {
        // Keys are sent as Latin-1 characters, and anything outside that set would become a null
        // character. The typed questions are therefore English in every language run.
        for (const QChar c : text) QTest::keyClick(&page.view(), c.toLatin1());
        QTest::qWait(20);
    }
    void picture(const QString& name) {
        // Gives running transitions time to end, so that the picture and the audits see the page
        // at rest.
        QTest::qWait(300);
        const QString file = QStringLiteral("help_%1_%2").arg(name, QString::fromLatin1(GetParam()));
        EXPECT_TRUE(saveScreenshot(page.view(), file)) << file.toStdString();
        // The audits return the offending texts, and comparing with an empty list makes a failure
        // print them. With the name "page" and the locale sk, the file is help_page_sk.
        EXPECT_EQ(ScreenTextAudit::missingGlyphs(page.view().contentItem()), QStringList()) << file.toStdString();
        EXPECT_EQ(ScreenTextAudit::clippedTexts(page.view().contentItem()), QStringList()) << file.toStdString();
        EXPECT_EQ(ForeignTextAudit::foreignTexts(page.view().contentItem(), page.l10n().localeName()),
                  QStringList())
            << file.toStdString();
    }

    QmlPageView page{720, 760};
};

TEST_P(HelpScreens, HelpPageOpensASectionAndShowsTheVersion) {
    HelpScreenContent content("1.0.34+44");
    // show() returns an error text, so an empty string means that the page was loaded.
    ASSERT_EQ(page.show(QUrl("qrc:/features/help/screens/help_screen.qml"),
                        {{"content", QVariant::fromValue<QObject*>(&content)}}),
              QString());
    EXPECT_EQ(find("helpItem_helpFirstRecording"), nullptr) << "sections start closed";
    picture("page");
    const L10n& t = page.l10n().current();
    click("helpSectionHeader_helpRecording");
    // Items exist only while their section is open, so looking for one says something only after
    // the click.
    QQuickItem* hotkey = find("helpItem_helpDesktopHotkey");
    ASSERT_NE(hotkey, nullptr);
    EXPECT_EQ(findItem(hotkey, "helpItemTitle")->property("text").toString(), t.helpDesktopHotkey());
    EXPECT_EQ(find("helpItem_helpFloatingBubble"), nullptr) << "this desktop has no bubble";
    EXPECT_EQ(find("helpItem_helpImportFromWhatsApp"), nullptr) << "nor a share sheet";
    EXPECT_EQ(find("helpVersion")->property("text").toString(), "Quillora v1.0.34");
    picture("recording");
    for (const char* section : {"helpSectionHeader_helpGettingStarted", "helpSectionHeader_helpAiFeatures",
                                "helpSectionHeader_helpFaq"})
        click(section);
    picture("all_sections");
}

TEST_P(HelpScreens, AssistantAnswersTypedQuestionsAndOffersAFailedOneAgain) {
    settings->anthropicKey = "k";
    const L10n& t = page.l10n().current();
    HelpAssistantController::Dependencies deps;
    deps.llm = std::shared_ptr<LLMService>(makeService());
    deps.texts = [this]() -> const L10n& { return page.l10n().current(); };
    HelpAssistantController controller(std::move(deps));
    ASSERT_EQ(page.show(QUrl("qrc:/features/help/screens/help_assistant_screen.qml"),
                        {{"controller", QVariant::fromValue<QObject*>(&controller)}}),
              QString());
    EXPECT_TRUE(find("helpAssistantIntro")->isVisible());
    picture("assistant_empty");

    // The answer is in the page's language because picture() later audits the conversation for
    // foreign texts. The parameter is a plain C string; QByteArray makes the comparison look at
    // the characters and not at the pointers.
    const QString answer = GetParam() == QByteArray("ja")   ? QString::fromUtf8("ホーム画面の大きなマイクをタップします。")
                           : GetParam() == QByteArray("sk") ? QString::fromUtf8("Ťuknite na veľký mikrofón na domovskej obrazovke.")
                           : GetParam() == QByteArray("de") ? QString::fromUtf8("Tippe auf das große Mikrofon auf dem Startbildschirm.")
                           : GetParam() == QByteArray("zh") ? QString::fromUtf8("点按主屏幕上的大麦克风。")
                                                            : QString("Tap the big microphone on the home screen.");
    server.respondAlways(LlmProviderReplies::chat(LLMProvider::anthropic, answer));
    QSignalSpy done(&controller, &HelpAssistantController::answerFinished);
    click("helpAssistantField");
    type("How do I record?");
    click("helpAssistantSend");
    ASSERT_TRUE(done.count() > 0 || done.wait(5000));
    EXPECT_EQ(find("helpAssistantField")->property("text").toString(), "");
    EXPECT_EQ(bodyOf(server.requests().last())["messages"].toArray().last().toObject()["content"].toString(),
              "How do I record?");

    server.respondAlways(LlmProviderReplies::error(500, "boom"));
    click("helpAssistantField");
    type("And sync?");
    // The first question went out through the button, this one goes through the Return key.
    QTest::keyClick(&page.view(), Qt::Key_Return);
    // The spy already holds the first answer, so its count would prove nothing here; wait() ends
    // at the next signal.
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(find("helpAssistantField")->property("text").toString(), "And sync?") << "ready for a retry";
    // Question, answer, question, error: the answer is entry 1 and the error is entry 3.
    ASSERT_EQ(controller.count(), 4);
    EXPECT_EQ(controller.entries()[1].text, answer);
    EXPECT_TRUE(controller.entries()[3].isError);
    // Only the start is compared, since the error's details follow it.
    EXPECT_TRUE(controller.entries()[3].text.startsWith(t.error(QString())));
    EXPECT_FALSE(find("helpAssistantIntro")->isVisible());
    picture("assistant_conversation");
    // Bubbles are named by their row, counted from 0, so number 3 is the fourth entry.
    EXPECT_NE(find("helpBubble_3"), nullptr) << "the list shows the error at its end";
}

// Two tests in five languages make ten runs.
INSTANTIATE_TEST_SUITE_P(Languages, HelpScreens, ::testing::Values("en", "sk", "ja", "de", "zh"));

}  // namespace
}  // namespace quillora::test
