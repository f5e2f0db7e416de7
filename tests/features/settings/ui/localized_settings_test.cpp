// The writing styles and the key wizard in English, German and Chinese: the built-in
// styles show their names and descriptions in the page's language while a style the
// user renamed keeps its name, the wizard's pages speak the language and name this
// computer, and no picture holds a text of another language.
#include <QQuickItem>
#include <QTest>

#include "core/database/built_in_writing_styles.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/settings/screens/settings_section.h"
#include "l10n/l10n_delegate.h"
#include "support/foreign_text_audit.h"
#include "support/item_finder.h"
#include "support/settings_page_fixture.h"

namespace quillora::test {

namespace {

// Runs the settings page once for each language of the suite and compares what it shows with that
// language's catalogue. A test first stores its styles and sets its switches, then calls open(),
// then clicks through the page by object names. Pictures are taken through localizedPicture(),
// which also searches the visible items for texts of another language. The expected texts come
// from the catalogue and not from literals, so one test body serves all the languages.
class LocalizedSettings : public SettingsPageFixture, public ::testing::WithParamInterface<const char*> {
protected:
    LocalizedSettings() : SettingsPageFixture(Seed::firstStart) {}
    QString lang() const { return QString::fromLatin1(GetParam()); }
    bool keyAccepted = true;
    // Opens the page at the given section in the test's language. The changes to the dependencies
    // are passed along as a function, so the key test and the styles are replaced for this page
    // alone.
    void open(std::optional<SettingsSection> section) {
        openPage(section, lang(), [this](SettingsScreenController::Dependencies& deps) {
            // Stands in for the provider, so no request is sent. The flag is read when the wizard
            // tests the key, not when the page is opened.
            deps.testKey = [this](LLMProvider, QString) { return answer(keyAccepted); };
            wireStylesClipboardAndLinks(deps);
        });
    }
    // A static coroutine that takes the answer by value: its frame keeps its own copy and needs
    // nothing from the fixture.
    static QCoro::Task<bool> answer(bool accepted) { co_return accepted; }
    // The picture, its glyph and clipping checks, and no text of another language.
    void localizedPicture(const QString& name) {
        picture(name);
        // Starts at the window's content item, so sheets and dialogs placed in the window are
        // searched along with the page. The check expects an empty list, so a failure prints the
        // foreign texts themselves.
        EXPECT_EQ(ForeignTextAudit::foreignTexts(page->view().contentItem(), lang()), QStringList()) << name.toStdString();
    }
    // Walks the key wizard to its result, picturing every page under `prefix`.
    void walkKeyWizard(const QString& prefix) {
        // A failed ASSERT in this helper ends the helper and not the test that called it, so the
        // callers still run their own checks afterwards.
        open(SettingsSection::apiKeys);
        click("settingsGetKey_openai");
        ASSERT_TRUE(waitShown("apiWizardCounter"));
        QTest::qWait(300);  // the sheet's entrance, before its first picture
        // Each page is pictured before it is left. There are four pages but three clicks on
        // Continue, because the fourth goes on by pasting and testing the key. With the prefix
        // "wizard_" and German, the first picture is "wizard_step1_de".
        for (int step = 1; step <= 4; ++step) {
            localizedPicture(prefix + QStringLiteral("step%1_").arg(step) + lang());
            if (step < 4) click("apiWizardContinue");
        }
        // The key comes from the clipboard that open() wired in, and the key test then answers
        // with keyAccepted, so the same walk ends in either result.
        click("apiWizardPaste");
        click("apiWizardSaveAndTest");
        ASSERT_TRUE(waitShown("apiWizardResult"));
    }
    // The labels have the same object names in each tile, so the search starts inside the tile of
    // the given style. A missing tile or label gives an empty text, which fails the comparison
    // instead of crashing the test.
    QString styleText(const QString& styleId, const QString& part) {
        QQuickItem* tile = item("settingsStyle_" + styleId);
        QQuickItem* label = tile ? findItem(tile, part) : nullptr;
        return label ? label->property("text").toString() : QString();
    }
};

}  // namespace

TEST_P(LocalizedSettings, BuiltInStylesFollowTheLanguageAndARenamedOneKeepsItsName) {
    const BuiltInWritingStyle* noir = nullptr;
    for (const BuiltInWritingStyle& b : BuiltInWritingStyles::all())
        if (b.id == "builtin-noir") noir = &b;
    ASSERT_NE(noir, nullptr);
    // Prompt and icon are copied from the shipped style, so the name is the one thing that differs
    // from it.
    WritingStyleEdit rename;
    rename.name = QStringLiteral("Hardboiled Harry");
    rename.stylePrompt = noir->stylePrompt;
    rename.icon = noir->icon;
    // Stored before open(), so the page's first read already finds the renamed style and the
    // custom one.
    awaitTask(styles.updateStyle("builtin-noir", rename));
    awaitTask(styles.createCustomStyle("Weekly memo", "Three bullet points: done, doing, blocked.", "📝"));
    open(SettingsSection::writingStyles);
    ASSERT_TRUE(waitShown("settingsStyle_builtin-clear-simple"));
    const L10n& t = page->l10n().current();
    EXPECT_EQ(styleText("builtin-clear-simple", "settingsStyleName"), t.builtInStyleClearSimple());
    EXPECT_EQ(styleText("builtin-clear-simple", "settingsStyleDescription"), t.builtInStyleClearSimpleDesc());
    EXPECT_EQ(styleText("builtin-meeting-notes", "settingsStyleName"), t.builtInStyleMeetingNotes());
    EXPECT_EQ(styleText("builtin-noir", "settingsStyleName"), "Hardboiled Harry");
    // Name and description are judged apart: the name is now the user's, yet the description still
    // follows the language.
    EXPECT_EQ(styleText("builtin-noir", "settingsStyleDescription"), t.builtInStyleNoirDesc());
    // Without this a catalogue that simply repeated the English name would pass the comparisons
    // above.
    if (lang() != "en") {
        EXPECT_NE(t.builtInStyleClearSimple(), "Clear & Simple");
    }
    // Three scroll positions, each with its own picture and its own check for foreign texts.
    scrollTo("settingsGroup_writingStyles");
    localizedPicture("styles_top_" + lang());
    scrollTo("settingsStyle_builtin-social-post");
    localizedPicture("styles_middle_" + lang());
    scrollTo("settingsCreateStyle");
    localizedPicture("styles_end_" + lang());
}

TEST_P(LocalizedSettings, TheStyleEditorNamesABuiltInStyleInTheLanguageAndTellsWhatItDid) {
    // Set before open(), so that the bar is there when the page is made.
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
    localizedPicture("style_editor_" + lang());
    click("style_save_button");
    // Saving ends some time after the click, so the message is waited for and not read at once.
    ASSERT_TRUE(waitFor([&] { return messageBar.showing(); })) << "no message after saving";
    EXPECT_EQ(messageBar.text(), t.styleSaved());
    EXPECT_EQ(messageBar.kind(), "success");
    // The whole list is compared, so a second message from the same save would fail here. An entry
    // is the kind, a colon and the text.
    EXPECT_EQ(messages, QStringList{"success: " + t.styleSaved()});
    localizedPicture("style_editor_saved_" + lang());
    // Saved under its shown name, the built-in style keeps its stored name and so goes on
    // following the language.
    std::optional<WritingStyle> clear;
    // Read from the repository, because the page would show the translated name either way. In
    // German the field held the German name when it was saved, and the stored one must still be
    // the English one.
    for (const WritingStyle& s : awaitTask(styles.getStylesForPicker()))
        if (s.id == "builtin-clear-simple") clear = s;
    ASSERT_TRUE(clear.has_value());
    EXPECT_EQ(clear->name, "Clear & Simple");

    // The bar has to be gone before the deletion: otherwise the later wait for a message would be
    // met by the one about saving.
    messageBar.dismiss();
    // The list can be scrolled and clicked again once the editor has left.
    ASSERT_TRUE(waitShown("style_name_field", false));
    scrollTo("settingsStyle_" + memo.id);
    click("settingsStyle_" + memo.id);
    ASSERT_TRUE(waitShown("style_delete_button"));
    click("style_delete_button");
    // The delete button only asks; the style is deleted after the dialog is confirmed.
    ASSERT_TRUE(waitShown("confirmDialogConfirm"));
    click("confirmDialogConfirm");
    ASSERT_TRUE(waitFor([&] { return messageBar.showing(); })) << "no message after deleting";
    EXPECT_EQ(messageBar.text(), t.styleDeleted());
    localizedPicture("style_editor_deleted_" + lang());
    // The message alone does not prove the deletion, so the stored styles are searched for the id
    // as well.
    for (const WritingStyle& s : awaitTask(styles.getStylesForPicker())) EXPECT_NE(s.id, memo.id);
}

TEST_P(LocalizedSettings, TheEditorOfANewStyleSpeaksTheLanguage) {
    open(SettingsSection::writingStyles);
    scrollTo("settingsCreateStyle");
    click("settingsCreateStyle");
    ASSERT_TRUE(waitShown("style_editor_title"));
    EXPECT_EQ(text("style_editor_title"), page->l10n().current().createCustomStyle());
    localizedPicture("style_editor_new_" + lang());
}

TEST_P(LocalizedSettings, TheKeyWizardSpeaksTheLanguageOnEveryPage) {
    walkKeyWizard("wizard_");
    const L10n& t = page->l10n().current();
    EXPECT_FALSE(t.apiWizardStep1Desc().contains("phone"));
    localizedPicture("wizard_valid_" + lang());
}

TEST_P(LocalizedSettings, AKeyTheProviderRefusesIsToldInTheLanguage) {
    // Must come before the walk, since the key is tested inside it.
    keyAccepted = false;
    // A prefix of its own keeps these pictures from replacing those of the accepted key:
    // "wizard_refused_step1_de" beside "wizard_step1_de".
    walkKeyWizard("wizard_refused_");
    QQuickItem* result = item("apiWizardResultText");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->property("text").toString(), page->l10n().current().apiWizardKeyInvalid());
    localizedPicture("wizard_refused_" + lang());
}

TEST_P(LocalizedSettings, EveryGroupIsNamedInTheLanguage) {
    // Works on the catalogue and the list of groups alone, so it opens no page and takes no
    // picture.
    const L10n t = lookupL10n(lang());
    QStringList titles;
    for (const SettingsGroup& g : SettingsGroup::all(t, std::nullopt)) titles << g.title << g.subtitle;
    // A group may have no subtitle, and the empty strings left by those say nothing about the
    // language.
    titles.removeAll(QString());
    // These three show that the list really holds the groups' texts; an empty list would pass the
    // check for foreign texts as well.
    EXPECT_TRUE(titles.contains(t.settingsSyncTitle()));
    EXPECT_TRUE(titles.contains(t.settingsSyncSubtitle()));
    EXPECT_TRUE(titles.contains(t.sectionAudio()));
    EXPECT_EQ(ForeignTextAudit::foreignTexts(titles, lang()), QStringList());
}

// Each TEST_P above runs three times. The suffix in a test's name is the position in this list, so
// /0 is English, /1 German and /2 Chinese.
INSTANTIATE_TEST_SUITE_P(Languages, LocalizedSettings, ::testing::Values("en", "de", "zh"));

// The check itself: it names what is foreign, says why, and lets through what is the
// language's own, whether the foreign text is a catalogue text of another language, a
// message of another language with a text or a count filled in, or a Slovak literal that
// no catalogue holds.
TEST(ForeignTextAuditTest, NamesTextsOfAnotherLanguageAndLetsTheLanguagesOwnThrough) {
    // Texts are taken from the catalogues at run time, so the cases stay right when a translation
    // is reworded.
    const L10n en = lookupL10n("en"), de = lookupL10n("de"), zh = lookupL10n("zh");
    const QString slovakLiteral = QString::fromUtf8("Záznam sa nepodarilo uložiť");
    struct Case {
        const char* what;
        QString text;
        const char* code;
        const char* reason;  // part of the line naming it; none when the text passes
    };
    // Several texts appear twice, under their own language and under another, to show that the
    // verdict depends on the screen and not on the text. The message for three deleted notes is
    // reported on a German screen when it is English and passes when it is German, although both
    // have the count filled in.
    const Case cases[] = {
        {"the language's own text", de.helpTitle(), "de", nullptr},
        {"an English text on a German screen", en.apiWizardStep4Title(), "de", "a text of en"},
        {"a Chinese text on a German screen", zh.apiWizardStep1Desc(), "de", "zh"},
        {"a provider's name", "Groq", "de", nullptr},
        {"user data that no catalogue holds", "Weekly memo", "de", nullptr},
        {"an English message with a text filled in", en.apiWizardTitle("OpenAI"), "en", nullptr},
        {"the same on a German screen", en.apiWizardTitle("OpenAI"), "de", "a text of en"},
        {"an English message with a count on a German screen", en.deletedNotes(3), "de", "a text of en"},
        {"the German message with a count", de.deletedNotes(3), "de", nullptr},
        {"a Slovak literal on an English screen", slovakLiteral, "en", "letters"},
        {"a Slovak literal inside an English message", en.error(slovakLiteral), "en", "letters"},
        {"the Slovak literal on a Slovak screen", slovakLiteral, "sk", nullptr},
        {"a German message with its own letters", de.deletedNotes(1), "de", nullptr},
        {"German letters in a German user text", QString::fromUtf8("Änderung im Café"), "de", nullptr},
        {"Hungarian accents in a Hungarian user text", QString::fromUtf8("Vásárlás után hívd fel"), "hu", nullptr},
        {"a language's own name", en.languageSlovak(), "zh", nullptr},
    };
    for (const Case& c : cases) {
        const QStringList found = ForeignTextAudit::foreignTexts({c.text}, QString::fromLatin1(c.code));
        // A case without a reason expects silence. It is settled here, because the checks below
        // would pass the null pointer on as a text.
        if (!c.reason) {
            EXPECT_EQ(found, QStringList()) << c.what;
            continue;
        }
        // The lines below read the first entry, so any other number of findings is reported here
        // and the case is left. The loop goes on, and one bad case does not hide the rest.
        if (found.size() != 1) {
            ADD_FAILURE() << c.what << ": " << found.join('\n').toStdString();
            continue;
        }
        // A finding starts with the text in quotation marks and then tells why it is foreign; both
        // parts are checked.
        EXPECT_TRUE(found[0].startsWith("\"" + c.text + "\"")) << c.what << ": " << found[0].toStdString();
        EXPECT_TRUE(found[0].contains(QString::fromLatin1(c.reason))) << c.what << ": " << found[0].toStdString();
    }
    // A text the test put there itself passes whatever it looks like.
    EXPECT_EQ(ForeignTextAudit::foreignTexts({slovakLiteral, en.apiWizardStep4Title()}, "de", {slovakLiteral}).size(), 1);
}

}  // namespace quillora::test
