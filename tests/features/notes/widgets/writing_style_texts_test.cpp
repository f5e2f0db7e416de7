// What the built-in writing styles are called on screen: the catalogue's name and
// description in the interface's language while a row keeps its shipped texts, the
// row's own texts once the user changed them, and the user's own styles as written.
#include "core/notes/models/writing_style_texts.h"

#include <QMap>
#include <gtest/gtest.h>

#include "core/database/built_in_writing_styles.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/notes/widgets/writing_style_picker_rows.h"
#include "features/settings/sections/writing_style_list_model.h"
#include "l10n/l10n.h"
#include "l10n/l10n_catalogue.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// Checks which text stands for a writing style on screen, from the seed list through the catalogue
// to the models that feed QML. This helper gives the texts of one language, and the next one
// builds a row just as it is seeded. The tests first check that the catalogue covers every seed,
// then change copies of a seeded row to see which text wins, and last send stored rows through the
// settings list and the picker. Name and description are judged apart, so a row can show one from
// the catalogue and the other from its own text.
L10n in(const char* code) { return L10n(L10nCatalogue::builtIn().table(QString::fromLatin1(code))); }

// Copies the seed's fields into a row marked as built in. An unknown id marks the test as failed
// but does not stop it, and the caller gets a default row.
WritingStyle shippedRow(const QString& id) {
    for (const BuiltInWritingStyle& b : BuiltInWritingStyles::all())
        if (b.id == id) {
            WritingStyle s;
            s.id = b.id;
            s.name = b.name;
            s.stylePrompt = b.stylePrompt;
            s.icon = b.icon;
            s.isBuiltIn = true;
            return s;
        }
    ADD_FAILURE() << "no built-in " << id.toStdString();
    return {};
}

TEST(WritingStyleTextsTest, EveryBuiltInStyleHasANameAndDescriptionInEveryLanguage) {
    const L10n en = in("en");
    for (const BuiltInWritingStyle& b : BuiltInWritingStyles::all()) {
        const QString key = WritingStyleTexts::keyOf(b.id);
        // Stops the test at a missing key, since the comparisons below would then say nothing
        // useful.
        ASSERT_TRUE(en.contains(key)) << b.id.toStdString();
        ASSERT_TRUE(en.contains(key + "Desc")) << b.id.toStdString();
        // The English name on screen is the stored one, so a renamed seed shows up here.
        EXPECT_EQ(en.text(key), b.name) << b.id.toStdString();
        for (const QString& code : L10nCatalogue::supportedLanguages()) {
            const L10n l10n(L10nCatalogue::builtIn().table(code));
            // Only emptiness is checked, so a translation equal to the English text passes.
            EXPECT_FALSE(l10n.text(key).isEmpty()) << code.toStdString() << " " << b.id.toStdString();
            EXPECT_FALSE(l10n.text(key + "Desc").isEmpty()) << code.toStdString() << " " << b.id.toStdString();
        }
    }
}

TEST(WritingStyleTextsTest, ShippedRowsFollowTheLanguageAndChangedOnesKeepTheirText) {
    const WritingStyle shipped = shippedRow("builtin-clear-simple");
    WritingStyle renamed = shipped;
    renamed.name = "My plain style";
    WritingStyle reprompted = shipped;
    // Runs of spaces and line breaks each become one space in the description, giving "Write
    // plainly, please."
    reprompted.stylePrompt = "Write   plainly,\n\nplease.";
    // Neither the id nor the flag says built in, so the matching name must not bring in the
    // catalogue's text: German still shows "Clear & Simple".
    WritingStyle own;  // the user's, even with a built-in's name
    own.id = "custom-1";
    own.name = "Clear & Simple";
    own.stylePrompt = "Short.\nSweet.";
    // The id alone is not enough either: without the flag the row shows its stored name and
    // prompt, even in Chinese.
    WritingStyle demoted = shipped;  // a built-in id whose row is no longer built in
    demoted.isBuiltIn = false;

    struct Case {
        const char* what;
        const WritingStyle* style;
        const char* code;
        const char* name;
        // Null means the row's own prompt on one line is expected, which spares the table a copy
        // of the shipped prompt.
        const char* description;
    };
    const Case cases[] = {
        {"shipped, English", &shipped, "en", "Clear & Simple", "Plain everyday language in short sentences"},
        {"shipped, German", &shipped, "de", "Klar & einfach", "Alltagssprache in kurzen Sätzen"},
        {"shipped, Chinese", &shipped, "zh", "清晰简洁", "用日常语言写成短句"},
        {"renamed", &renamed, "de", "My plain style", "Alltagssprache in kurzen Sätzen"},
        {"new prompt", &reprompted, "de", "Klar & einfach", "Write plainly, please."},
        {"the user's own", &own, "de", "Clear & Simple", "Short. Sweet."},
        {"no longer built in", &demoted, "zh", "Clear & Simple", nullptr},
    };
    for (const Case& c : cases) {
        const L10n l10n = in(c.code);
        EXPECT_EQ(WritingStyleTexts::name(*c.style, l10n), QString::fromUtf8(c.name)) << c.what;
        const QString description = c.description ? QString::fromUtf8(c.description)
                                                  : WritingStyleTexts::promptOnOneLine(c.style->stylePrompt);
        EXPECT_EQ(WritingStyleTexts::description(*c.style, l10n), description) << c.what;
    }
}

// The "builtin-" prefix is dropped, each part between hyphens gets a capital and "builtInStyle"
// goes in front: clear-simple becomes ClearSimple. An id without that prefix has no key, which is
// the empty string.
TEST(WritingStyleTextsTest, KeysFollowTheIdsSlug) {
    EXPECT_EQ(WritingStyleTexts::keyOf("builtin-clear-simple"), "builtInStyleClearSimple");
    EXPECT_EQ(WritingStyleTexts::keyOf("builtin-eli5"), "builtInStyleEli5");
    EXPECT_EQ(WritingStyleTexts::keyOf("custom-clear-simple"), "");
}

// The settings list and the picker hand QML the keys of what they show.
TEST(WritingStyleTextsTest, ListAndPickerCarryTheKeysOfShippedRowsOnly) {
    TestDatabase t;
    // The seeds must be stored first, because the rename below updates one of their rows.
    awaitTask(t.db().initBuiltInWritingStyles());
    WritingStyleRepository repository{t.db()};
    const WritingStyle noir = shippedRow("builtin-noir");
    WritingStyleEdit rename;
    rename.name = QStringLiteral("Detective");
    // Prompt and icon are passed on unchanged, so only the name differs from the seed. That is why
    // the row loses its name key below but keeps its description key.
    rename.stylePrompt = noir.stylePrompt;
    rename.icon = noir.icon;
    awaitTask(repository.updateStyle("builtin-noir", rename));
    awaitTask(repository.createCustomStyle("Mine", "Be brief", "✍️"));
    const QList<WritingStyle> styles = TaskWaiter::wait(repository.getStylesForPicker());

    WritingStyleListModel model;
    model.setStyles(styles);
    // Keyed by the stored name, which for the renamed row is "Detective" and no longer the seed's.
    QMap<QString, QString> nameKeys, descriptionKeys;
    for (int r = 0; r < model.rowCount(); ++r) {
        const QModelIndex i = model.index(r);
        nameKeys[i.data(WritingStyleListModel::NameRole).toString()] = i.data(WritingStyleListModel::NameKeyRole).toString();
        descriptionKeys[i.data(WritingStyleListModel::NameRole).toString()] =
            i.data(WritingStyleListModel::DescriptionKeyRole).toString();
    }
    EXPECT_EQ(nameKeys.value("Polished Prose"), "builtInStylePolishedProse");
    EXPECT_EQ(descriptionKeys.value("Polished Prose"), "builtInStylePolishedProseDesc");
    EXPECT_EQ(nameKeys.value("Detective"), "") << "renamed by the user";
    EXPECT_EQ(descriptionKeys.value("Detective"), "builtInStyleNoirDesc") << "its prompt is still the shipped one";
    EXPECT_EQ(nameKeys.value("Mine"), "");
    EXPECT_EQ(descriptionKeys.value("Mine"), "");

    QMap<QString, QString> pickerKeys;
    // The picker's rows are plain maps, so the key is read by the field name that QML uses.
    for (const QVariant& row : WritingStylePickerRows::from(styles))
        pickerKeys[row.toMap().value("name").toString()] = row.toMap().value("nameKey").toString();
    EXPECT_EQ(pickerKeys.value("Polished Prose"), "builtInStylePolishedProse");
    EXPECT_EQ(pickerKeys.value("Detective"), "");
    EXPECT_EQ(pickerKeys.value("Mine"), "");
}

}  // namespace
}  // namespace quillora::test
