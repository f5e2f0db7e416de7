// Plural categories from ICU and the wording a counted message picks with them.
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "l10n/plural_rules.h"
#include "l10n_fixtures.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

TEST(PluralRulesTest, CategoriesOfWholeCounts) {
    // Chosen around the points where rules change: 11, 12 and 14 are exceptions to the rule by
    // last digit, 21, 22 and 25 return to it, and 101 and 111 repeat both cases above a hundred.
    // In Russian 21 and 101 are "one", but 11 and 111 are "many".
    const qint64 counts[] = {0, 1, 2, 4, 5, 11, 12, 14, 21, 22, 25, 101, 111};
    struct Row {
        const char* language;
        // Column i belongs to counts[i]. A new count needs a new column in every row and a higher
        // loop bound; a row left short would compile and hold null pointers at its end.
        const char* expected[13];  // for the counts above
    };
    // Related languages still differ. Polish takes "one" for 1 alone, so 21 is "many", while
    // Russian and Ukrainian make 21 "one". Slovak and Czech stop "few" at 4, so 22 is "other"
    // there but "few" in Polish. French and Portuguese count 0 as "one".
    const Row rows[] = {
        {"sk", {"other", "one", "few", "few", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"cs", {"other", "one", "few", "few", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"pl", {"many", "one", "few", "few", "many", "many", "many", "many", "many", "few", "many", "many", "many"}},
        {"ru", {"many", "one", "few", "few", "many", "many", "many", "many", "one", "few", "many", "one", "many"}},
        {"uk", {"many", "one", "few", "few", "many", "many", "many", "many", "one", "few", "many", "one", "many"}},
        {"en", {"other", "one", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"fr", {"one", "one", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"pt", {"one", "one", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"ja", {"other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
        {"zh", {"other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other", "other"}},
    };
    for (const Row& row : rows)
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(PluralRules::category(row.language, counts[i]), row.expected[i])
                << row.language << " " << counts[i];
}

TEST(PluralRulesTest, CategoriesEachLanguageNeeds) {
    // The order is compared as well. Slovak starts with "other" because 0 falls there, then come
    // "one" for 1 and "few" for 2.
    EXPECT_EQ(PluralRules::wholeNumberCategories("sk"), QStringList({"other", "one", "few"}));
    // "other" is listed for Polish although none of the thirteen counts above takes it, so a check
    // built on this list expects that form too.
    EXPECT_EQ(PluralRules::wholeNumberCategories("pl"), QStringList({"many", "one", "few", "other"}));
    EXPECT_EQ(PluralRules::wholeNumberCategories("ja"), QStringList({"other"}));
    EXPECT_TRUE(PluralRules::categories("cs").contains("many"));  // fractions only
    EXPECT_EQ(PluralRules::category("xx-unknown", 1), "other");  // no rules of its own
}

// Forms that name their category, so the pick is visible in the text.
QByteArray formsFor(const char* code, const char* forms) {
    // Both arguments are pasted in without escaping, so forms must be a complete JSON value, here
    // an object keyed by category. For "sk" the result is {"@@locale": "sk", "main":
    // {"deleteNotes": {...}}}.
    return QByteArray(R"({"@@locale": ")") + code + R"(", "main": {"deleteNotes": )" + forms + "}}";
}

TEST(PluralWordingTest, CountedMessagePicksTheLanguagesForm) {
    // Each form starts with the name of its category, so an expected text such as "few 22" shows
    // both which form was picked and that the count was filled in.
    const char* slavic = R"({"one": "one {count}", "few": "few {count}", "many": "many {count}", "other": "other {count}"})";
    const char* slavicWithoutMany = R"({"one": "one {count}", "few": "few {count}", "other": "other {count}"})";
    // Japanese gives one plain string instead of an object of forms, which then serves every
    // count. French has no document at all, so its row below tests the fallback to the English
    // texts.
    const L10nCatalogue catalogue = fixtureCatalogue({
        {"sk", formsFor("sk", slavicWithoutMany)},
        {"cs", formsFor("cs", slavicWithoutMany)},
        {"pl", formsFor("pl", slavic)},
        {"ru", formsFor("ru", slavic)},
        {"uk", formsFor("uk", slavicWithoutMany)},  // "other" stands in for a missing "many"
        {"ja", R"({"@@locale": "ja", "main": {"deleteNotes": "single {count}"}})"},
    });
    struct Row {
        const char* language;
        qint64 count;
        const char* expected;
    };
    // Two steps decide a row: the language's rules name a category, then the message supplies that
    // form or "other". Ukrainian 5 is "many", which its document lacks, so the text is "other 5";
    // Ukrainian 21 is "one" and finds its form. French 0 is "one" by French rules, which picks the
    // English singular, "Delete 0 note?", where English itself says "Delete 0 notes?".
    const Row rows[] = {
        {"sk", 0, "other 0"}, {"sk", 1, "one 1"},   {"sk", 2, "few 2"},    {"sk", 4, "few 4"},
        {"sk", 5, "other 5"}, {"sk", 21, "other 21"}, {"sk", 22, "other 22"}, {"sk", 25, "other 25"},
        {"cs", 0, "other 0"}, {"cs", 1, "one 1"},   {"cs", 2, "few 2"},    {"cs", 4, "few 4"},
        {"cs", 5, "other 5"}, {"cs", 21, "other 21"}, {"cs", 22, "other 22"}, {"cs", 25, "other 25"},
        {"pl", 0, "many 0"},  {"pl", 1, "one 1"},   {"pl", 2, "few 2"},    {"pl", 4, "few 4"},
        {"pl", 5, "many 5"},  {"pl", 21, "many 21"}, {"pl", 22, "few 22"},  {"pl", 25, "many 25"},
        {"ru", 0, "many 0"},  {"ru", 1, "one 1"},   {"ru", 2, "few 2"},    {"ru", 4, "few 4"},
        {"ru", 5, "many 5"},  {"ru", 21, "one 21"}, {"ru", 22, "few 22"},  {"ru", 25, "many 25"},
        {"uk", 0, "other 0"}, {"uk", 1, "one 1"},   {"uk", 2, "few 2"},    {"uk", 4, "few 4"},
        {"uk", 5, "other 5"}, {"uk", 21, "one 21"}, {"uk", 22, "few 22"},  {"uk", 25, "other 25"},
        {"ja", 0, "single 0"}, {"ja", 1, "single 1"}, {"ja", 25, "single 25"},
        {"en", 0, "Delete 0 notes?"}, {"en", 1, "Delete 1 note?"}, {"en", 2, "Delete 2 notes?"},
        {"fr", 0, "Delete 0 note?"},  // French falls back to English texts, with French rules
    };
    // Builds the L10n from the fixture's table, since lookupL10n would answer with the
    // application's own texts and not these labelled forms.
    for (const Row& row : rows)
        EXPECT_EQ(L10n(catalogue.table(row.language)).format("deleteNotes", {row.count}), row.expected)
            << row.language << " " << row.count;
}

TEST(PluralWordingTest, EnglishCountedMessages) {
    const L10n en = lookupL10n("en");
    EXPECT_EQ(en.deleteNotesMessage(1), "Do you really want to delete 1 note?");
    EXPECT_EQ(en.deleteNotesMessage(0), "Do you really want to delete 0 notes?");
    EXPECT_EQ(en.deleteNotesMessage(2), "Do you really want to delete 2 notes?");
    EXPECT_EQ(en.deletedNotes(1), "Deleted: 1 note");
    // The verb changes with the noun, "doesn't" against "don't", so the plural form has to cover
    // the whole sentence and not just the word after the number.
    EXPECT_EQ(en.mergeWarningNoTranscript(1),
              "1 note doesn't have a transcript yet. We recommend transcribing first.");
    EXPECT_EQ(en.mergeWarningNoTranscript(3),
              "3 notes don't have a transcript yet. We recommend transcribing first.");
    EXPECT_EQ(en.conversationTurnsCount(0), "0 turns");
    EXPECT_EQ(en.conversationTurnsCount(5), "5 turns");
    // The count keeps plain digits here too: 1234, not 1,234.
    EXPECT_EQ(en.deleteNotesMessage(1234), "Do you really want to delete 1234 notes?");
}

TEST(PluralWordingTest, SlovakCountedMessages) {
    const L10n sk = lookupL10n("sk");
    EXPECT_EQ(sk.deleteNotesMessage(1), QString::fromUtf8("Naozaj chceš vymazať 1 poznámku?"));
    // The leading blank and the question mark in the ending pin the complete last word, so a
    // longer word with the same ending would not pass.
    for (qint64 n : {2, 3, 4}) EXPECT_TRUE(sk.deleteNotesMessage(n).endsWith(QString::fromUtf8(" poznámky?"))) << n;
    // 22 belongs with 0 and 5 in Slovak, because "few" covers 2 to 4 only and does not return for
    // higher numbers ending in 2.
    for (qint64 n : {0, 5, 22}) EXPECT_TRUE(sk.deleteNotesMessage(n).endsWith(QString::fromUtf8(" poznámok?"))) << n;
    // No noun stands in this message, so the adjective alone has to agree: "vybrané" for 3,
    // "vybraných" for 21.
    EXPECT_EQ(sk.selectedNotes(3), QString::fromUtf8("3 vybrané"));
    EXPECT_EQ(sk.selectedNotes(21), QString::fromUtf8("21 vybraných"));
    // Noun and verb both change: "poznámka ... nemá" for 1, "poznámky ... nemajú" for 3.
    EXPECT_TRUE(sk.mergeWarningNoTranscript(1).startsWith(QString::fromUtf8("1 poznámka ešte nemá")));
    EXPECT_TRUE(sk.mergeWarningNoTranscript(3).startsWith(QString::fromUtf8("3 poznámky ešte nemajú")));
    EXPECT_EQ(sk.conversationTurnsCount(2), QString::fromUtf8("2 repliky"));
}

TEST(PluralWordingTest, RussianCountedMessages) {
    const L10n ru = lookupL10n("ru");
    // These are the endings after "delete", so the singular is "заметку" and not the "заметка"
    // that a bare count such as "21 заметка" uses.
    const QString one = QString::fromUtf8(" заметку?"), few = QString::fromUtf8(" заметки?"), many = QString::fromUtf8(" заметок?");
    for (qint64 n : {1, 21, 101}) EXPECT_TRUE(ru.deleteNotesMessage(n).endsWith(one)) << n;
    for (qint64 n : {2, 3, 4, 22}) EXPECT_TRUE(ru.deleteNotesMessage(n).endsWith(few)) << n;
    // 11, 12, 14 and 111 are here despite their last digits: a number ending in 11 to 14 takes
    // "many", while 21 and 22 above follow their last digit.
    for (qint64 n : {0, 5, 11, 12, 14, 25, 111}) EXPECT_TRUE(ru.deleteNotesMessage(n).endsWith(many)) << n;
    for (qint64 n : {21, 31, 41})
        EXPECT_EQ(ru.conversationTurnsCount(n), QString::number(n) + QString::fromUtf8(" реплика")) << n;
}

// Counts of notes, files and sync rows as the screens word them, across the languages that
// change the noun (or its adjective) with the count.
TEST(PluralWordingTest, CountsOfNotesFilesAndRowsAgreeWithTheirNumber) {
    struct Row {
        const char* language;
        // A plain function pointer, so the lambdas below must stay without captures to convert to
        // it. They give messages with different parameter lists one shape, which lets a single
        // table vary the count alone.
        QString (*word)(const L10n&, qint64);
        qint64 count;
        const char* expected;
    };
    const auto moveToTrash = [](const L10n& t, qint64 n) { return t.moveToTrashMessage(n); };
    const auto imported = [](const L10n& t, qint64 n) { return t.importedNotes(n); };
    const auto selected = [](const L10n& t, qint64 n) { return t.selectedNotes(n); };
    const auto noteCount = [](const L10n& t, qint64 n) { return t.noteCountLabel(n); };
    const auto inTrash = [](const L10n& t, qint64 n) { return t.trashedNotesCount(n); };
    const auto importing = [](const L10n& t, qint64 n) { return t.importingAudio(n); };
    // The size is a fixed text, so only the note count can change the wording: "1 note, 2 MB".
    const auto stats = [](const L10n& t, qint64 n) { return t.exportProjectStats(n, QStringLiteral("2 MB")); };
    const auto pushed = [](const L10n& t, qint64 n) { return t.syncReportPushed(n); };
    // The project name is fixed to "P" and comes before the count, though the count is what
    // chooses the form.
    const auto projectImported = [](const L10n& t, qint64 n) { return t.importProjectSuccess(QStringLiteral("P"), n); };
    // Two counts: the first one's form is chosen, the failures stand after a label where
    // their word would have to agree with them.
    const auto importDone = [](const L10n& t, qint64 n) { return t.importComplete(n, 1); };
    // Failures are fixed at 1 and the deleted count varies, as in importDone: French 1 gives "1
    // supprimée, 1 en échec", Spanish 3 gives "3 eliminadas, fallidas: 1".
    const auto deleteDone = [](const L10n& t, qint64 n) { return t.deleteCompleteWithFailures(n, 1); };
    // Used for whole sentences, in which more than the noun may have to agree: the French singular
    // also has "n'a" and "la transcrire".
    const auto untranscribed = [](const L10n& t, qint64 n) { return t.mergeWarningNoTranscript(n); };
    // Counts characters rather than notes: "1 char" against "34 chars", and Czech 3 takes its
    // "few" form "znaky".
    const auto context = [](const L10n& t, qint64 n) { return t.projectAiContextSetSubtitle(n); };
    const auto daysAgo = [](const L10n& t, qint64 n) { return t.syncRelativeDays(n); };
    // Slovak names both the count and the one-second gap in this message, so its row expects "3
    // poznámky" as well as "1 s".
    const auto merging = [](const L10n& t, qint64 n) { return t.mergeNotesMessage(n); };
    // A language that puts its counts after a label needs no agreement: Czech "Importováno: 1,
    // selhalo: 1" would read the same for other numbers. Where the count stands before its word,
    // pairs of rows show the change, as in French "1 importée" and "2 importées", or Polish "22
    // notatki" and "25 notatek".
    const Row rows[] = {
        {"en", moveToTrash, 1, "Move 1 note to trash?"},
        {"en", moveToTrash, 2, "Move 2 notes to trash?"},
        {"en", noteCount, 0, "0 notes"},
        {"en", noteCount, 1, "1 note"},
        {"en", imported, 1, "1 note imported"},
        {"en", importing, 1, "Importing 1 file..."},
        {"en", inTrash, 1, "1 note in trash"},
        {"en", stats, 1, "1 note, 2 MB"},
        {"en", projectImported, 1, "Project 'P' imported with 1 note"},
        {"fr", imported, 1, "1 note importée"},
        {"fr", imported, 5, "5 notes importées"},
        {"fr", selected, 1, "1 sélectionnée"},
        {"fr", selected, 2, "2 sélectionnées"},
        {"fr", pushed, 1, "1 envoyée"},
        {"fr", noteCount, 0, "0 note"},
        {"de", noteCount, 1, "1 Notiz"},
        {"de", moveToTrash, 21, "21 Notizen in den Papierkorb verschieben?"},
        {"es", selected, 1, "1 seleccionada"},
        {"it", inTrash, 1, "1 nota nel cestino"},
        {"pt", stats, 2, "2 notas, 2 MB"},
        {"pl", moveToTrash, 1, "Przenieść 1 notatkę do kosza?"},
        {"pl", moveToTrash, 22, "Przenieść 22 notatki do kosza?"},
        {"pl", moveToTrash, 25, "Przenieść 25 notatek do kosza?"},
        {"pl", noteCount, 5, "5 notatek"},
        {"ru", noteCount, 21, "21 заметка"},
        {"ru", noteCount, 3, "3 заметки"},
        {"ru", noteCount, 11, "11 заметок"},
        {"uk", moveToTrash, 2, "Перемістити 2 нотатки до кошика?"},
        {"cs", inTrash, 1, "1 poznámka v koši"},
        {"cs", inTrash, 3, "3 poznámky v koši"},
        {"cs", inTrash, 5, "5 poznámek v koši"},
        {"sk", pushed, 1, "1 odoslaná"},
        {"sk", pushed, 2, "2 odoslané"},
        {"sk", noteCount, 5, "5 poznámok"},
        {"hu", noteCount, 2, "2 jegyzet"},
        {"ja", noteCount, 2, "2 件のノート"},
        {"zh", noteCount, 2, "2 条笔记"},
        {"en", importDone, 1, "Imported 1, 1 failed"},
        {"fr", importDone, 1, "1 importée, 1 en échec"},
        {"fr", importDone, 2, "2 importées, 1 en échec"},
        {"es", importDone, 1, "1 importada, fallidas: 1"},
        {"it", importDone, 1, "1 importata, non riuscite: 1"},
        {"pt", importDone, 1, "1 importado, 1 com falha"},
        {"cs", importDone, 1, "Importováno: 1, selhalo: 1"},
        {"ru", importDone, 1, "Импортировано: 1, не удалось: 1"},
        {"fr", deleteDone, 1, "1 supprimée, 1 en échec"},
        {"es", deleteDone, 3, "3 eliminadas, fallidas: 1"},
        {"pt", deleteDone, 1, "1 excluída, 1 com falha"},
        {"sk", deleteDone, 1, "Odstránené: 1, neúspešné: 1"},
        {"uk", deleteDone, 1, "Видалено: 1, не вдалося: 1"},
        {"de", untranscribed, 1, "1 Notiz hat noch kein Transkript. Wir empfehlen, zuerst zu transkribieren."},
        {"fr", untranscribed, 1, "1 note n'a pas encore de transcription. Nous vous recommandons de la transcrire d'abord."},
        {"cs", untranscribed, 2, "2 poznámky zatím nemají přepis. Doporučujeme je nejprve přepsat."},
        {"pl", untranscribed, 1, "1 notatka nie ma jeszcze transkrypcji. Zalecamy najpierw wykonać transkrypcję."},
        {"ru", untranscribed, 21, "21 заметка пока без транскрипции. Рекомендуем сначала выполнить транскрипцию."},
        {"en", context, 1, "Context set (1 char)"},
        {"en", context, 34, "Context set (34 chars)"},
        {"cs", context, 3, "Kontext nastaven (3 znaky)"},
        {"fr", context, 1, "Contexte défini (1 caractère)"},
        {"pl", daysAgo, 1, "1 dzień temu"},
        {"pl", daysAgo, 5, "5 dni temu"},
        {"sk", merging, 3, "Týmto sa 3 poznámky zlúčia do jednej. Zvukové súbory sa spoja s 1 s medzerou."},
    };
    // Looks up the real catalogue for each row, so changing a translation means changing its
    // expected text here. The failure output adds language and count; the message itself is
    // recognised by the two texts compared.
    for (const Row& row : rows)
        EXPECT_EQ(row.word(lookupL10n(row.language), row.count), QString::fromUtf8(row.expected))
            << row.language << " " << row.count;
}

}  // namespace
}  // namespace quillora::test
