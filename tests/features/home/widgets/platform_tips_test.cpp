// Tips and help entries about the floating bubble and about sharing a voice message from
// another application appear only where the platform has them: this desktop build shows
// none of them on the empty notes list, the help page or the first-run features page.
#include <QSet>
#include <gtest/gtest.h>

#include "core/platform/platform_features.h"
#include "features/help/screens/help_screen_content.h"
#include "features/home/widgets/empty_state_tips.h"
#include "features/onboarding/screens/onboarding_screen_controller.h"
#include "l10n/l10n.h"
#include "l10n/l10n_catalogue.h"

namespace quillora::test {
namespace {

// Every catalogue key the three places would show on a platform.
QStringList keysShown(const PlatformFeatures& features) {
    QStringList keys;
    for (const QVariant& tip : EmptyStateTips::rowsFor(features))
        keys << tip.toMap().value("headingKey").toString() << tip.toMap().value("bodyKey").toString();
    for (const QVariant& section : HelpScreenContent::sections(features))
        for (const QVariant& item : section.toMap().value("items").toList())
            keys << item.toMap().value("titleKey").toString() << item.toMap().value("descriptionKey").toString();
    for (const QVariant& row : OnboardingScreenController::featureRowsFor(features))
        keys << row.toMap().value("textKey").toString();
    return keys;
}

const QStringList kBubbleKeys{"emptyStateTipBubble", "emptyStateTipBubbleDesc", "helpFloatingBubble",
                              "helpFloatingBubbleDesc", "helpFaqBubbleMissing", "helpFaqBubbleMissingDesc",
                              "onboardingFeaturesBubble"};
const QStringList kShareKeys{"emptyStateTipImport", "emptyStateTipImportDesc", "helpImportFromWhatsApp",
                             "helpImportFromWhatsAppDesc", "onboardingFeaturesImport"};

TEST(PlatformTipsTest, ThisDesktopBuildHasNeitherBubbleNorShareSheet) {
    const PlatformFeatures here = PlatformFeatures::current();
    EXPECT_FALSE(here.floatingBubble);
    EXPECT_FALSE(here.shareIntoApp);
    EXPECT_EQ(EmptyStateTips().rows(), EmptyStateTips::rowsFor(here));
}

TEST(PlatformTipsTest, EachFacilityBringsExactlyItsOwnTips) {
    struct Case {
        const char* what;
        PlatformFeatures features;
        bool bubble;
        bool share;
    };
    const Case cases[] = {
        {"desktop", {}, false, false},
        {"bubble only", {.floatingBubble = true}, true, false},
        {"share sheet only", {.shareIntoApp = true}, false, true},
        {"phone", {.floatingBubble = true, .shareIntoApp = true}, true, true},
    };
    const L10n en(L10nCatalogue::builtIn().table(QStringLiteral("en")));
    for (const Case& c : cases) {
        const QStringList keys = keysShown(c.features);
        const QSet<QString> shown(keys.begin(), keys.end());
        for (const QString& key : kBubbleKeys) EXPECT_EQ(shown.contains(key), c.bubble) << c.what << ": " << key.toStdString();
        for (const QString& key : kShareKeys) EXPECT_EQ(shown.contains(key), c.share) << c.what << ": " << key.toStdString();
        // What stays everywhere: the recording tip, the hotkey, the clipboard.
        for (const char* key : {"emptyStateTipRecord", "helpDesktopHotkey", "helpClipboard", "onboardingFeaturesClipboard"})
            EXPECT_TRUE(shown.contains(key)) << c.what << ": " << key;
        for (const QString& key : shown) EXPECT_TRUE(en.contains(key)) << c.what << ": " << key.toStdString();
    }
}

// The first-run features page always has its five rows; a platform without the bubble or
// the share sheet names what serves the same end on it.
TEST(PlatformTipsTest, TheFeaturesPageHasFiveRowsOnEveryPlatform) {
    struct Case {
        const char* what;
        PlatformFeatures features;
        QStringList keys;
    };
    const Case cases[] = {
        {"desktop", {}, {"onboardingFeaturesProjects", "onboardingFeaturesTags", "onboardingFeaturesHotkey",
                         "onboardingFeaturesClipboard", "onboardingFeaturesAudioImport"}},
        {"phone", {.floatingBubble = true, .shareIntoApp = true},
         {"onboardingFeaturesProjects", "onboardingFeaturesTags", "onboardingFeaturesBubble", "onboardingFeaturesClipboard",
          "onboardingFeaturesImport"}},
    };
    const L10n en(L10nCatalogue::builtIn().table(QStringLiteral("en")));
    for (const Case& c : cases) {
        QStringList keys;
        for (const QVariant& row : OnboardingScreenController::featureRowsFor(c.features)) {
            keys << row.toMap().value("textKey").toString();
            EXPECT_FALSE(row.toMap().value("icon").toString().isEmpty()) << c.what;
        }
        EXPECT_EQ(keys, c.keys) << c.what;
        for (const QString& key : keys) EXPECT_TRUE(en.contains(key)) << c.what << ": " << key.toStdString();
    }
}

}  // namespace
}  // namespace quillora::test
