// The writing styles and the key wizard in English, German and Chinese: the built-in
// styles show their names and descriptions in the page's language while a style the
// user renamed keeps its name, the wizard's pages speak the language and name this
// computer, and no picture holds a text of another language.
#include <QQuickItem>
#include <QTest>

#include "core/database/built_in_writing_styles.h"
#include "features/notes/services/writing_style_repository.h"
#include "features/settings/screens/settings_section.h"
#include "l10n/l10n_delegate.h"
#include "support/foreign_text_audit.h"
#include "support/item_finder.h"
#include "support/settings_page_fixture.h"

namespace quillora::test {

namespace {

class LocalizedSettings : public SettingsPageFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SettingsPageFixture::SetUp();
        if (HasFatalFailure()) return;
        awaitTask(database->initSystemProjects());
        awaitTask(database->initBuiltInWritingStyles());
    }
    QString lang() const { return QString::fromLatin1(GetParam()); }
    void open(std::optional<SettingsSection> section) {
        openPage(section, lang(), [this](SettingsScreenController::Dependencies& deps) {
            deps.testKey = [](LLMProvider, QString) { return accepted(); };
            deps.writingStyles = &styles;
            deps.readClipboard = [] { return QStringLiteral("sk-from-clipboard-0123456789"); };
            deps.openUrl = [](const QUrl&) { return true; };
        });
    }
    static QCoro::Task<bool> accepted() { co_return true; }
    // The picture, its glyph and clipping checks, and no text of another language.
    void localizedPicture(const QString& name) {
        picture(name);
        EXPECT_EQ(ForeignTextAudit::otherLanguageTexts(page->view().contentItem(), lang()), QStringList()) << name.toStdString();
    }
    QString styleText(const QString& styleId, const QString& part) {
        QQuickItem* tile = item("settingsStyle_" + styleId);
        QQuickItem* label = tile ? findItem(tile, part) : nullptr;
        return label ? label->property("text").toString() : QString();
    }

    WritingStyleRepository styles{*database};
};

}  // namespace

TEST_P(LocalizedSettings, BuiltInStylesFollowTheLanguageAndARenamedOneKeepsItsName) {
    const BuiltInWritingStyle* noir = nullptr;
    for (const BuiltInWritingStyle& b : BuiltInWritingStyles::all())
        if (b.id == "builtin-noir") noir = &b;
    ASSERT_NE(noir, nullptr);
    WritingStyleEdit rename;
    rename.name = QStringLiteral("Hardboiled Harry");
    rename.stylePrompt = noir->stylePrompt;
    rename.icon = noir->icon;
    awaitTask(styles.updateStyle("builtin-noir", rename));
    awaitTask(styles.createCustomStyle("Weekly memo", "Three bullet points: done, doing, blocked.", "📝"));
    open(SettingsSection::writingStyles);
    ASSERT_TRUE(waitShown("settingsStyle_builtin-clear-simple"));
    const L10n& t = page->l10n().current();
    EXPECT_EQ(styleText("builtin-clear-simple", "settingsStyleName"), t.builtInStyleClearSimple());
    EXPECT_EQ(styleText("builtin-clear-simple", "settingsStyleDescription"), t.builtInStyleClearSimpleDesc());
    EXPECT_EQ(styleText("builtin-meeting-notes", "settingsStyleName"), t.builtInStyleMeetingNotes());
    EXPECT_EQ(styleText("builtin-noir", "settingsStyleName"), "Hardboiled Harry");
    EXPECT_EQ(styleText("builtin-noir", "settingsStyleDescription"), t.builtInStyleNoirDesc());
    if (lang() != "en") {
        EXPECT_NE(t.builtInStyleClearSimple(), "Clear & Simple");
    }
    scrollTo("settingsGroup_writingStyles");
    localizedPicture("styles_top_" + lang());
    scrollTo("settingsStyle_builtin-social-post");
    localizedPicture("styles_middle_" + lang());
    scrollTo("settingsCreateStyle");
    localizedPicture("styles_end_" + lang());
}

TEST_P(LocalizedSettings, TheStyleEditorNamesABuiltInStyleInTheLanguageAndTellsWhatItDid) {
    withMessageBar = true;
    const QString memoName = QStringLiteral("Weekly memo"), memoPrompt = QStringLiteral("Three bullet points."),
                  memoIcon = QStringLiteral("📝");
    const WritingStyle memo = awaitTask(styles.createCustomStyle(memoName, memoPrompt, memoIcon));
    open(SettingsSection::writingStyles);
    const L10n& t = page->l10n().current();
    ASSERT_TRUE(waitShown("settingsStyle_builtin-clear-simple"));
    click("settingsStyle_builtin-clear-simple");
    ASSERT_TRUE(waitShown("style_name_field"));
    EXPECT_EQ(text("style_name_field"), t.builtInStyleClearSimple()) << "the name the list shows, not the stored one";
    click("style_save_button");
    ASSERT_TRUE(waitFor([&] { return messageBar.showing(); })) << "no message after saving";
    EXPECT_EQ(messageBar.text(), t.styleSaved());
    EXPECT_EQ(messageBar.kind(), "success");
    EXPECT_EQ(messages, QStringList{"success: " + t.styleSaved()});
    localizedPicture("style_editor_saved_" + lang());
    // Saved under its shown name, the built-in style keeps its stored name and so goes on
    // following the language.
    std::optional<WritingStyle> clear;
    for (const WritingStyle& s : awaitTask(styles.getStylesForPicker()))
        if (s.id == "builtin-clear-simple") clear = s;
    ASSERT_TRUE(clear.has_value());
    EXPECT_EQ(clear->name, "Clear & Simple");

    messageBar.dismiss();
    ASSERT_TRUE(waitShown("style_name_field", false));
    scrollTo("settingsStyle_" + memo.id);
    click("settingsStyle_" + memo.id);
    ASSERT_TRUE(waitShown("style_delete_button"));
    click("style_delete_button");
    ASSERT_TRUE(waitShown("confirmDialogConfirm"));
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitFor([&] { return messageBar.showing(); })) << "no message after deleting";
    EXPECT_EQ(messageBar.text(), t.styleDeleted());
    localizedPicture("style_editor_deleted_" + lang());
    for (const WritingStyle& s : awaitTask(styles.getStylesForPicker())) EXPECT_NE(s.id, memo.id);
}

TEST_P(LocalizedSettings, TheKeyWizardSpeaksTheLanguageOnEveryPage) {
    open(SettingsSection::apiKeys);
    click("settingsGetKey_openai");
    ASSERT_TRUE(waitShown("apiWizardCounter"));
    QTest::qWait(300);  // the sheet's entrance, before its first picture
    const L10n& t = page->l10n().current();
    EXPECT_FALSE(t.apiWizardStep1Desc().contains("phone"));
    for (int step = 1; step <= 4; ++step) {
        localizedPicture(QStringLiteral("wizard_step%1_").arg(step) + lang());
        if (step < 4) click("apiWizardContinue");
    }
    click("apiWizardPaste");
    click("apiWizardSaveAndTest");
    ASSERT_TRUE(waitShown("apiWizardResult"));
    localizedPicture("wizard_valid_" + lang());
}

TEST_P(LocalizedSettings, EveryGroupIsNamedInTheLanguage) {
    const L10n t = lookupL10n(lang());
    QStringList titles;
    for (const SettingsGroup& g : SettingsGroup::all(t, std::nullopt)) titles << g.title << g.subtitle;
    titles.removeAll(QString());
    EXPECT_TRUE(titles.contains(t.settingsSyncTitle()));
    EXPECT_TRUE(titles.contains(t.settingsSyncSubtitle()));
    EXPECT_TRUE(titles.contains(t.sectionAudio()));
    EXPECT_EQ(ForeignTextAudit::otherLanguageTexts(titles, lang()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Languages, LocalizedSettings, ::testing::Values("en", "de", "zh"));

// The check itself: it names what is foreign and lets through what is the language's own.
TEST(ForeignTextAuditTest, NamesTextsOfAnotherLanguage) {
    const L10n en = lookupL10n("en"), de = lookupL10n("de"), zh = lookupL10n("zh");
    const QStringList found =
        ForeignTextAudit::otherLanguageTexts({de.helpTitle(), en.apiWizardStep4Title(), "Groq", "Weekly memo",
                                              zh.apiWizardStep1Desc()},
                                             "de");
    ASSERT_EQ(found.size(), 2) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].startsWith("\"" + en.apiWizardStep4Title() + "\"")) << found[0].toStdString();
    EXPECT_TRUE(found[1].contains("zh")) << found[1].toStdString();
    EXPECT_EQ(ForeignTextAudit::otherLanguageTexts({en.apiWizardStep4Title(), en.apiWizardTitle("OpenAI")}, "en"),
              QStringList());
}

}  // namespace quillora::test
