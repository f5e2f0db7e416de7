// The catalogue check on small catalogues, each showing one kind of fault.
#include "l10n/l10n.h"
#include "l10n/l10n_catalogue_check.h"
#include "l10n_fixtures.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Runs the check on the fixture catalogue with one language file put in. The filter goes by the
// ending of a line and not by its language, so a fault in the English fixture stays in the result
// too and would upset the count of one that the cases below rely on.
QStringList problemsOf(const QString& code, const QByteArray& document) {
    QStringList problems = L10nCatalogueCheck::run(fixtureCatalogue({{code, document}}));
    // The other fixture languages have no file; only `code`'s lines matter here.
    problems.erase(std::remove_if(problems.begin(), problems.end(),
                                  [](const QString& p) { return p.endsWith(QLatin1String(": no catalogue file")); }),
                   problems.end());
    return problems;
}

// The members are plain pointers and gtest copies the struct around, so they must point at string
// literals or other storage that outlives the test run.
struct Case {
    // Becomes the last part of the test's name through the generator at the end of the
    // instantiation, so it must be unique among the cases and hold only letters, digits or
    // underscores.
    const char* name;
    const char* code;
    const char* document;
    const char* expected;  // a fragment of the one problem; empty: no problem
};

class CatalogueCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(CatalogueCheckTest, ReportsExactlyTheFault) {
    const Case& c = GetParam();
    const QStringList problems = problemsOf(QString::fromLatin1(c.code), QByteArray(c.document));
    if (QByteArray(c.expected).isEmpty()) {
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    } else {
        // Must stop the test here when the count is wrong: with an empty list the next line would
        // index past its end. The count also catches a fault that is reported twice or drags a
        // second one along.
        ASSERT_EQ(problems.size(), 1) << problems.join('\n').toStdString();
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.expected))) << problems[0].toStdString();
    }
}

// A document without "@@complete" is not reported for the keys it lacks, which lets a case hold
// just the member it tests. PlaceholderMisspelt keeps {name} and {count} beside {nmae} for the
// same reason: without one of them a missing placeholder would be a second problem. The plural
// cases depend on the language: "one" and "other" are too few for cs, pl also needs "many", de
// refuses "few", and ja takes a single wording.
INSTANTIATE_TEST_SUITE_P(
    Faults, CatalogueCheckTest,
    ::testing::Values(
        Case{"CompleteGerman", "de",
             R"({"@@locale": "de", "@@complete": true, "main": {"hello": "Hallo",
                 "deleteNotes": {"one": "{count} Notiz löschen?", "other": "{count} Notizen löschen?"},
                 "greet": "Hallo {name}, {count} neu"}})",
             ""},
        Case{"CompleteLanguageMissingKey", "de",
             R"({"@@locale": "de", "@@complete": true, "main": {"hello": "Hallo",
                 "deleteNotes": {"one": "{count} Notiz löschen?", "other": "{count} Notizen löschen?"}}})",
             "de: greet: missing"},
        Case{"IncompleteLanguageMayLackKeys", "de",
             R"({"@@locale": "de", "@@complete": false, "main": {"hello": "Hallo"}})", ""},
        Case{"PlaceholderMissing", "de",
             R"({"@@locale": "de", "main": {"greet": "Hallo {name}"}})", "placeholders missing: count"},
        Case{"PlaceholderMisspelt", "de",
             R"({"@@locale": "de", "main": {"greet": "Hallo {name}, {count} neu {nmae}"}})", "unknown placeholders nmae"},
        Case{"TextThatStaysEnglish", "de",
             R"({"@@locale": "de", "main": {"tip": "Tipp"}})", "de: tip: stays English"},
        Case{"KeptNameStaysInSlovakToo", "sk",
             R"({"@@locale": "sk", "main": {"tip": "Tip dňa"}})", "sk: tip: stays English"},
        Case{"CzechLacksFewForm", "cs",
             R"({"@@locale": "cs", "main": {"deleteNotes": {"one": "Smazat {count} poznámku?", "other": "Smazat {count} poznámek?"}}})",
             "plural form \"few\" missing"},
        Case{"PolishLacksMany", "pl",
             R"({"@@locale": "pl", "main": {"deleteNotes": {"one": "a {count}", "few": "b {count}", "other": "c {count}"}}})",
             "plural form \"many\" missing"},
        Case{"GermanHasNoFewForm", "de",
             R"({"@@locale": "de", "main": {"deleteNotes": {"one": "a {count}", "few": "b {count}", "other": "c {count}"}}})",
             "no plural form \"few\" in this language"},
        Case{"CountedMessageWithoutForms", "ru",
             R"({"@@locale": "ru", "main": {"deleteNotes": "Удалить {count}?"}})", "needs the plural forms"},
        Case{"JapaneseSingleWording", "ja",
             R"({"@@locale": "ja", "main": {"deleteNotes": "{count}件のノートを削除しますか？"}})", ""},
        Case{"FormsOnAMessageWithoutCount", "de",
             R"({"@@locale": "de", "main": {"hello": {"one": "Hallo", "other": "Hallo"}}})", "without a count"},
        Case{"UnknownKey", "de", R"({"@@locale": "de", "main": {"helo": "Hallo"}})", "helo: no such member"},
        Case{"SharedMemberInTranslation", "de",
             R"({"@@locale": "de", "main": {"hi": {"sameAs": "hello"}}})", "only the English file names shared members"},
        Case{"MalformedFile", "de", R"({"@@locale": "de", "main": {"hello": "Hallo",}})", "app_de.json: not a JSON object"},
        Case{"WrongLocaleTag", "de", R"({"@@locale": "fr", "main": {}})", "\"@@locale\" is not \"de\""},
        Case{"FormsWithoutOther", "de",
             R"({"@@locale": "de", "main": {"deleteNotes": {"one": "a {count}"}}})", "plural forms without \"other\""}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(CatalogueCheckEnglishTest, SharedMemberMustPointAtAText) {
    QByteArray english = fixtureEnglish();
    // replace() does nothing when the pattern is absent, so the pattern must match the fixture's
    // spacing exactly. If the fixture is reformatted, the fault is never planted and the
    // expectation below fails.
    english.replace(R"("sameAs": "hello")", R"("sameAs": "nowhere")");
    const QStringList problems = L10nCatalogueCheck::run(L10nCatalogue::fromDocuments({{"en", english}}));
    EXPECT_TRUE(problems.filter("en: hi: shares the text of \"nowhere\"").size() == 1) << problems.join('\n').toStdString();
}

// Only the text loses {count} here. The check still asks for it, so the placeholders a member must
// have are not read off its English wording.
TEST(CatalogueCheckEnglishTest, EnglishIsHeldToItsOwnPlaceholders) {
    QByteArray english = fixtureEnglish();
    english.replace("Hi {name}, {count} new", "Hi {name}");
    const QStringList problems = L10nCatalogueCheck::run(L10nCatalogue::fromDocuments({{"en", english}}));
    EXPECT_EQ(problems.filter("en: greet: placeholders missing: count").size(), 1) << problems.join('\n').toStdString();
}

TEST(CatalogueCheckEnglishTest, MemberTranslatedInOnlySomeLanguagesIsAFault) {
    struct Marker {
        const char* list;
        const char* expected;  // empty: no problem
    };
    // The marker is all or nothing over the thirteen languages besides English. ["sk"] leaves
    // twelve to be named, the list without zh leaves one, and both the full list and the empty one
    // pass. The languages in the message come in alphabetical order.
    const Marker markers[] = {
        {R"(["sk"])", "en: tip: translated in only some languages, not in cs, de, es, fr, hu, it, ja, pl, pt, ru, uk, zh"},
        {R"(["cs", "de", "es", "fr", "hu", "it", "ja", "pl", "pt", "ru", "sk", "uk"])",
         "en: tip: translated in only some languages, not in zh"},
        {R"(["cs", "de", "es", "fr", "hu", "it", "ja", "pl", "pt", "ru", "sk", "uk", "zh"])", ""},
        {"[]", ""},
    };
    for (const Marker& m : markers) {
        // Each round needs a fresh copy, because the replacement uses up the empty list it
        // searches for and a second marker would find nothing to replace.
        QByteArray english = fixtureEnglish();
        english.replace(R"("translatedIn": [])", QByteArray(R"("translatedIn": )") + m.list);
        // Keeps the English lines only, since the languages without a file add lines of their own.
        // The whole remaining list is compared below, so any further English fault fails the round
        // as well.
        const QStringList problems = L10nCatalogueCheck::run(L10nCatalogue::fromDocuments({{"en", english}}))
                                         .filter(QStringLiteral("en: "));
        if (QByteArray(m.expected).isEmpty())
            EXPECT_TRUE(problems.isEmpty()) << m.list << ": " << problems.join('\n').toStdString();
        else
            EXPECT_EQ(problems, QStringList{QString::fromUtf8(m.expected)}) << m.list;
    }
}

// The unreadable German file costs only the German texts: sk, loaded beside it, still gives
// "Ahoj".
TEST(CatalogueFallbackTest, BadFileFallsBackToEnglishAndLosesNothingElse) {
    const L10nCatalogue catalogue = fixtureCatalogue({{"de", "not json"}, {"sk", R"({"@@locale": "sk", "main": {"hello": "Ahoj"}})"}});
    EXPECT_EQ(L10n(catalogue.table("de")).text("hello"), "Hello");
    EXPECT_EQ(L10n(catalogue.table("sk")).text("hello"), "Ahoj");
    // The table keeps the language that was asked for even though its texts are English, so a
    // fallback can't be recognised by the locale name.
    EXPECT_EQ(L10n(catalogue.table("de")).localeName(), "de");
}

TEST(CatalogueFallbackTest, StrayTranslationOfAnEnglishOnlyKeyIsIgnored) {
    // A catalogue the check rejects for its partial marker still shows what it can.
    QByteArray english = fixtureEnglish();
    // With this marker de and sk both bring a text for tip, but only sk is listed. "Tipp" is
    // therefore passed over for the English "Tip", while "Tip dňa" is shown.
    english.replace(R"("translatedIn": [])", R"("translatedIn": ["sk"])");
    const L10nCatalogue catalogue =
        L10nCatalogue::fromDocuments({{"en", english},
                                      {"de", R"({"@@locale": "de", "main": {"tip": "Tipp"}})"},
                                      {"sk", R"({"@@locale": "sk", "main": {"tip": "Tip dňa"}})"}});
    EXPECT_EQ(L10n(catalogue.table("de")).text("tip"), "Tip");
    EXPECT_EQ(L10n(catalogue.table("sk")).text("tip"), "Tip dňa");
}

// A shared member is resolved within the language asked for: hi points at hello, so de gives its
// own "Hallo" and not the English "Hello". No file is given for ja, so its answer is an English
// text, that of tip instead of hello.
TEST(CatalogueFallbackTest, SharedMemberFollowsItsTargetPerLanguage) {
    const L10nCatalogue catalogue = fixtureCatalogue({{"de", R"({"@@locale": "de", "main": {"hello": "Hallo"}})"}});
    EXPECT_EQ(L10n(catalogue.table("de")).text("hi"), "Hallo");
    EXPECT_EQ(L10n(catalogue.table("en")).text("hi"), "Hello");
    EXPECT_EQ(L10n(catalogue.table("ja")).text("hi"), "Tip");  // its own exception
}

}  // namespace
}  // namespace quillora::test
