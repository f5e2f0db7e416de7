// Choosing the catalogue for a locale.
#include "l10n/l10n_delegate.h"
#include "l10n/language_code_normalizer.h"

#include "l10n_fixtures.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

TEST(L10nLookupTest, LocalesResolveToTheirLanguage) {
    // Script and region play no part in the choice, and hyphen and underscore both separate parts:
    // "zh_Hant_TW" and "zh-Hans-CN" both end at "zh".
    const std::pair<const char*, const char*> cases[] = {
        {"pt_BR", "pt"}, {"pt_PT", "pt"}, {"zh_Hant_TW", "zh"}, {"zh-Hans-CN", "zh"},
        {"en_GB", "en"}, {"sk", "sk"},    {"uk", "uk"},         {"de-AT", "de"},
    };
    for (const auto& [tag, code] : cases) {
        EXPECT_EQ(lookupL10n(tag).localeName(), code) << tag;
        EXPECT_TRUE(L10nDelegate::isSupported(tag)) << tag;
    }
}

TEST(L10nLookupTest, UnsupportedLanguagesFailWithTheLocaleNamed) {
    // The error quotes the tag in its underscore form, so "sr-Latn-RS" appears as "sr_Latn_RS". A
    // deprecated code is quoted as it was given: "iw", not the "he" it normalises to.
    const std::pair<const char*, const char*> cases[] = {
        {"nb", "\"nb\""}, {"fi_FI", "\"fi_FI\""}, {"iw", "\"iw\""}, {"in", "\"in\""}, {"sr-Latn-RS", "\"sr_Latn_RS\""},
    };
    for (const auto& [tag, quoted] : cases) {
        EXPECT_FALSE(L10nDelegate::isSupported(tag)) << tag;
        try {
            lookupL10n(tag);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // test, so the remaining tags are still tried.
            ADD_FAILURE() << tag << " was accepted";
        } catch (const UnsupportedLocaleError& e) {
            // Cuts the message to the length of the expected start, which leaves the wording after
            // the quoted tag free to change.
            EXPECT_EQ(QString::fromUtf8(e.what()).left(QString("L10n.delegate failed to load unsupported locale ").size() + strlen(quoted)),
                      QString("L10n.delegate failed to load unsupported locale ") + quoted);
        }
    }
}

TEST(L10nLookupTest, DeprecatedCodesAreNormalised) {
    EXPECT_EQ(LanguageCodeNormalizer::normalize("iw"), "he");
    EXPECT_EQ(LanguageCodeNormalizer::normalize("in"), "id");
    EXPECT_EQ(LanguageCodeNormalizer::normalize("mo"), "ro");
    EXPECT_EQ(LanguageCodeNormalizer::normalize("aam"), "aas");
    EXPECT_EQ(LanguageCodeNormalizer::normalize("yuu"), "yug");
    EXPECT_EQ(LanguageCodeNormalizer::normalize("sk"), "sk");
    // Pins the number of entries, so adding or dropping a mapping has to be matched here.
    EXPECT_EQ(LanguageCodeNormalizer::tableSize(), 78);
}

TEST(L10nLookupTest, NormalisationNeverReachesOrLeavesAnInterfaceLanguage) {
    // Each interface language must map to itself; a mapping away from one would make its catalogue
    // unreachable through the normalised code.
    for (const QString& code : L10nDelegate::supportedLocales()) EXPECT_EQ(LanguageCodeNormalizer::normalize(code), code);
    EXPECT_FALSE(L10nDelegate::isSupported("cmn"));
    EXPECT_FALSE(L10nDelegate::isSupported(""));
}

TEST(L10nLookupTest, SupportedLocalesInLookupOrder) {
    // List equality goes position by position, so a new language must be entered here at its place
    // in the order.
    EXPECT_EQ(L10nDelegate::supportedLocales(),
              QStringList({"cs", "de", "en", "es", "fr", "hu", "it", "ja", "pl", "pt", "ru", "sk", "uk", "zh"}));
}

TEST(L10nLookupTest, DelegateLoadsAtOnceAndNeverReloads) {
    QFuture<L10n> future = L10nDelegate::load("hu_HU");
    // Checked before result(), which would otherwise block on an unfinished future.
    ASSERT_TRUE(future.isFinished());
    EXPECT_EQ(future.result().localeName(), "hu");
    EXPECT_FALSE(L10nDelegate::shouldReload(L10nDelegate()));
    QFuture<L10n> failed = L10nDelegate::load("nb");
    ASSERT_TRUE(failed.isFinished());
    // load() itself does not throw for an unsupported locale; the error is kept in the finished
    // future and thrown to whoever waits on it.
    EXPECT_THROW(failed.waitForFinished(), UnsupportedLocaleError);
}

TEST(L10nLocaleTest, TagsSplitIntoParts) {
    // Given all in lower case to show that parsing restores the usual case: "hant" becomes "Hant"
    // and "tw" becomes "TW". A region may also be digits, as in "es_419".
    const L10nLocale locale = L10nLocale::parse("zh-hant-tw");
    EXPECT_EQ(locale.language, "zh");
    EXPECT_EQ(locale.script, "Hant");
    EXPECT_EQ(locale.country, "TW");
    EXPECT_EQ(locale.toString(), "zh_Hant_TW");
    EXPECT_EQ(L10nLocale::parse("es_419").toString(), "es_419");
    EXPECT_EQ(L10nLocale::parse("en").toString(), "en");
}

}  // namespace
}  // namespace quillora::test
