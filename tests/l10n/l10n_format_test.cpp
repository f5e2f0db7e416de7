// Filling in a message's parameters.
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "l10n_fixtures.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Numbers go into a message as plain digits with no group separator: 1234 gives "1234 notes" and
// 1000000 stays "1000000", whereas LocaleFormat groups its byte counts. An empty text leaves the
// words around it untouched, so error("") keeps the blank after its colon.
TEST(L10nFormatTest, ArgumentsAreInsertedAsGiven) {
    const L10n en = lookupL10n("en");
    struct Row {
        QString actual;
        const char* expected;
    };
    const Row rows[] = {
        {en.applyTags(0), "Apply (0)"},
        {en.applyTags(5), "Apply (5)"},
        {en.error(""), "Error: "},
        {en.errorSaving(""), "Error saving: "},
        {en.transcribedIn("2.5"), "Transcribed in 2.5s"},
        {en.importComplete(7, 2), "Imported 7, 2 failed"},
        {en.exportProjectStats(1234, "2.4 MB"), "1234 notes, 2.4 MB"},
        {en.trashedNotesCount(1), "1 note in trash"},
        {en.syncReportPushed(1), "1 pushed"},
        {en.loginCodeSentTo(""), "We sent a code to . It expires in 60 minutes."},
        {en.importProjectSuccess("", 3), "Project '' imported with 3 notes"},
        {en.emptyTrashConfirm(1000000), "Delete all 1000000 notes permanently? This cannot be undone."},
    };
    for (const Row& row : rows) EXPECT_EQ(row.actual, QString::fromUtf8(row.expected));
}

// A reason passed in never shows: "disk full" gives the same text as an empty string, unlike
// error(), which puts its argument after the label.
TEST(L10nFormatTest, ErrorDeletingIgnoresItsArgument) {
    const L10n en = lookupL10n("en");
    EXPECT_EQ(en.errorDeleting(""), "Error deleting: ");
    EXPECT_EQ(en.errorDeleting("disk full"), "Error deleting: ");
}

// Inserted text must not be scanned again. In "Hi {name}, {count} new" the name becomes the
// literal "{count}" and only the template's own {count} becomes 2; replacing one parameter after
// the other over the whole string would give "Hi 2, 2 new".
TEST(L10nFormatTest, ArgumentThatLooksLikeAPlaceholderStaysAsGiven) {
    const L10nCatalogue catalogue = fixtureCatalogue({});
    const L10n en(catalogue.table("en"));
    EXPECT_EQ(en.format("greet", {QStringLiteral("{count}"), 2}), "Hi {count}, 2 new");
    EXPECT_EQ(lookupL10n("en").error("bad {message} here"), "Error: bad {message} here");
}

// Only the name is passed, so {count} is filled with nothing and the blanks on both sides of it
// remain, hence the two spaces in the expected text.
TEST(L10nFormatTest, MissingArgumentsLeaveGapsNotPlaceholders) {
    const L10nCatalogue catalogue = fixtureCatalogue({});
    EXPECT_EQ(L10n(catalogue.table("en")).format("greet", {QStringLiteral("Ann")}), "Hi Ann,  new");
}

TEST(L10nFormatTest, UnknownKeyAnswersItself) {
    const L10n en = lookupL10n("en");
    EXPECT_EQ(en.text("noSuchKey"), "noSuchKey");
    EXPECT_EQ(en.format("noSuchKey", {1}), "noSuchKey");
}

TEST(L10nFormatTest, InstancesAreCheapCopiesOfSharedTexts) {
    const L10n a = lookupL10n("en");
    const L10n b = a;
    // Compares the addresses of the character buffers, not the characters: an equal text in a
    // buffer of its own would fail here.
    EXPECT_EQ(a.settings().constData(), b.settings().constData());
}

}  // namespace
}  // namespace quillora::test
