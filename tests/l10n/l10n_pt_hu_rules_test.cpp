// What the Portuguese and Hungarian catalogues must keep beyond the generic check:
// word order around parameters, texts shared with other members, the forms chosen by
// count and the keys that stay English.
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The static local runs the lookup once, on the first call, and keeps the object until the program
// ends. The tests of this file therefore read one shared, constant catalogue per language, and the
// references and pointers they take from it stay valid.
const L10n& pt() {
    static const L10n l10n = lookupL10n("pt");
    return l10n;
}
const L10n& hu() {
    static const L10n l10n = lookupL10n("hu");
    return l10n;
}
const L10n& en() {
    static const L10n l10n = lookupL10n("en");
    return l10n;
}

// Swapping the number inside a finished message and comparing it with another count's message
// shows whether the words around the number are the same, without writing the translation down
// here. Text for 0 with its 0 turned into 1 must equal the text for 1, so 0 takes the singular.
TEST(PortugueseHungarianTest, CountedFormsFollowEachLanguagesRules) {
    // Portuguese counts 0 with 1; Hungarian uses one word after every number.
    EXPECT_EQ(QString(pt().deleteNotesMessage(0)).replace('0', '1'), pt().deleteNotesMessage(1));
    // Here the number is made equal and the texts must still differ: 2 has to select a plural
    // wording, not just print another digit.
    EXPECT_NE(QString(pt().deleteNotesMessage(2)).replace('2', '1'), pt().deleteNotesMessage(1));
    EXPECT_EQ(QString(pt().conversationTurnsCount(0)).replace('0', '1'), pt().conversationTurnsCount(1));
    EXPECT_EQ(pt().conversationTurnsCount(5), "5 turnos");
    // 1234 also fixes the number format: QString::number gives plain digits, so a message that
    // grouped thousands would not contain "1234".
    for (const int count : {0, 1, 2, 5, 1234}) {
        const QString n = QString::number(count);
        // The whole digit run is replaced, so 1234 becomes 7 in one step and the rest of the
        // sentence must match the one for 7.
        EXPECT_EQ(QString(hu().deletedNotes(count)).replace(n, "7"), hu().deletedNotes(7)) << count;
        EXPECT_TRUE(hu().conversationTurnsCount(count).startsWith(n + ' ')) << count;
        EXPECT_TRUE(pt().deletedNotes(count).contains(n)) << count;
    }
}

TEST(PortugueseHungarianTest, ParametersStandWhereTheLanguagePutsThem) {
    // The duration arrives as finished text and is inserted as it stands, which is why the decimal
    // point stays in both languages.
    EXPECT_EQ(hu().transcribedIn("2.5"), QString::fromUtf8("Átírva 2.5 mp alatt"));
    EXPECT_EQ(pt().transcribedIn("2.5"), "Transcrita em 2.5s");
    // Portuguese says "ago" before the number, Hungarian after it.
    EXPECT_TRUE(pt().syncRelativeMinutes(5).endsWith("5 min"));
    // Only the position is fixed: the number may not come first. The exact wording of hours and
    // days stays free to change.
    EXPECT_FALSE(pt().syncRelativeHours(3).startsWith('3'));
    EXPECT_FALSE(pt().syncRelativeDays(2).startsWith('2'));
    for (const QString& text : {hu().syncRelativeMinutes(5), hu().syncRelativeHours(5), hu().syncRelativeDays(5)})
        EXPECT_TRUE(text.startsWith("5 ")) << text.toStdString();
    // Imported follows the first number in both.
    EXPECT_TRUE(pt().importComplete(3, 1).startsWith("3 "));
    EXPECT_TRUE(hu().importComplete(3, 1).startsWith("3 "));
    // Hungarian: text after the method, the quoted name first, a verb and a colon before the site,
    // a word after the key prefix inside the parentheses, an article before the provider.
    EXPECT_FALSE(hu().lockScreenUnlockReason("Windows Hello").endsWith("Windows Hello"));
    EXPECT_TRUE(hu().importProjectSuccess("Munka", 4).startsWith(QString::fromUtf8("„Munka”")));
    // With an empty name the count must still be shown; what happens to the quotation marks is not
    // checked.
    EXPECT_TRUE(hu().importProjectSuccess("", 4).contains('4'));
    EXPECT_TRUE(hu().apiWizardStepGoTo("console.groq.com").endsWith(": console.groq.com"));
    // The three checks together describe the shape "(gsk_ word)": a closing parenthesis at the
    // end, no prefix directly before it, and a space after the prefix.
    const QString copyKey = hu().apiWizardStepCopyKey("gsk_");
    EXPECT_TRUE(copyKey.endsWith(')'));
    EXPECT_FALSE(copyKey.endsWith("gsk_)"));
    EXPECT_TRUE(copyKey.contains("(gsk_ "));
    // Hungarian uses "a" or "az" depending on the sound that follows, and the provider's name is
    // only known when the text is built, so the text carries both as "A(z)".
    EXPECT_TRUE(hu().modelRejectedFallbackBody("Groq", "a", "b").startsWith("A(z) Groq "));
    // Portuguese puts its words before the prefix, the opposite order to the Hungarian text above,
    // so the prefix ends the parentheses.
    EXPECT_TRUE(pt().apiWizardStepCopyKey("sk-").endsWith("(começa com sk-)"));
    // Both languages end the provider change with the name.
    EXPECT_TRUE(pt().providerChangedTo("Groq").endsWith("Groq"));
    EXPECT_TRUE(hu().providerChangedTo("Groq").endsWith("Groq"));
    EXPECT_TRUE(hu().syncDeactivateConfirmBody("Laptop").startsWith("Laptop "));
    EXPECT_TRUE(pt().syncDeactivateConfirmBody("Laptop").startsWith("Laptop "));
}

TEST(PortugueseHungarianTest, MessagesWithoutCountLeaveItOut) {
    for (const L10n* l10n : {&pt(), &hu()}) {
        // The count is passed in but must not reach the text. The digit 5 is searched for
        // anywhere, so a translation that mentions a 5 for another reason would fail as well.
        EXPECT_FALSE(l10n->mergeNotesMessage(5).contains('5')) << l10n->localeName().toStdString();
        EXPECT_FALSE(l10n->notesMerged(5).contains('5')) << l10n->localeName().toStdString();
        // The counterexample: this message does take its count and puts it first.
        EXPECT_TRUE(l10n->mergeWarningNoTranscript(3).startsWith('3')) << l10n->localeName().toStdString();
        // Two different arguments giving one text show that the detail is dropped.
        EXPECT_EQ(l10n->errorDeleting("x"), l10n->errorDeleting(""));
        // Zero is printed like other numbers; the parentheses are not left out when there is
        // nothing to apply.
        EXPECT_TRUE(l10n->applyTags(0).endsWith("(0)"));
        EXPECT_TRUE(l10n->summarizationComplete("gpt-4o").endsWith("(gpt-4o)"));
    }
}

// Each equality ties two catalogue members to one wording, so changing one translation means
// changing its partner too. Members with a parameter get the same argument on both sides, which
// leaves the wording as the only possible difference.
TEST(PortugueseHungarianTest, SharedTextsAgree) {
    for (const L10n* l10n : {&pt(), &hu()}) {
        const std::string code = l10n->localeName().toStdString();
        EXPECT_EQ(l10n->lockScreenError("x"), l10n->error("x")) << code;
        EXPECT_EQ(l10n->importAsNewProject(), l10n->newProject()) << code;
        EXPECT_EQ(l10n->syncUnlockButton(), l10n->vaultUnlockProject()) << code;
        EXPECT_EQ(l10n->copyToClipboard(), l10n->quickNotesAutoCopy()) << code;
        EXPECT_EQ(l10n->onboardingDemoDownloadFailed("404"), l10n->importErrorDownloadFailed("404")) << code;
        EXPECT_EQ(l10n->audioOutputSystemDefault(), l10n->audioInputSystemDefault()) << code;
        EXPECT_EQ(l10n->trashRetentionHours(6), l10n->scratchpadAutoDeleteHours(6)) << code;
        // The one pair in this loop that must stay different.
        EXPECT_NE(l10n->syncDialogSetupTitle(), l10n->syncSetupTitle()) << code;
        // With the syncUnlockButton check above, this makes three members that share a single
        // text.
        EXPECT_EQ(l10n->lockScreenUnlock(), l10n->vaultUnlockProject()) << code;
    }
    // These pairs are outside the loop because they depend on the language: exportSummary matches
    // aiSummaryLabel in Hungarian but aiSummarization in Portuguese.
    EXPECT_EQ(hu().syncConfirmPassphraseLabel(), hu().vaultPasswordConfirm());
    EXPECT_EQ(hu().exportSummary(), hu().aiSummaryLabel());
    EXPECT_EQ(pt().exportSummary(), pt().aiSummarization());
}

// Inequality with the English catalogue catches an entry left untranslated, while equality with a
// literal pins a name that must not be translated.
TEST(PortugueseHungarianTest, OwnWordingsBesideTheNamesTheyKeep) {
    for (const L10n* l10n : {&pt(), &hu()}) {
        const std::string code = l10n->localeName().toStdString();
        EXPECT_NE(l10n->coachMarkMicrophone(), en().coachMarkMicrophone()) << code;
        EXPECT_NE(l10n->helpFaqApiKeyError(), en().helpFaqApiKeyError()) << code;
        EXPECT_NE(l10n->apiWizardTitle("Groq"), "Set up Groq") << code;
        EXPECT_NE(l10n->whisperOfflineProvider(), en().whisperOfflineProvider()) << code;
        EXPECT_EQ(l10n->providerGroq(), "Groq") << code;
        EXPECT_EQ(l10n->parakeetModelName(), "Parakeet TDT 0.6B v3") << code;
        // A language is listed under its own name, so both catalogues must give the same spelling
        // whichever of them is active.
        EXPECT_EQ(l10n->languagePortuguese(), QString::fromUtf8("Português")) << code;
        EXPECT_EQ(l10n->languageHungarian(), "Magyar") << code;
        // Translated, and keeping the figures the English text states.
        EXPECT_NE(l10n->settings(), en().settings()) << code;
        EXPECT_NE(l10n->helpDesktopHotkeyDesc(), en().helpDesktopHotkeyDesc()) << code;
        EXPECT_TRUE(l10n->elevenLabsV2Desc().contains("90+")) << code;
        EXPECT_TRUE(l10n->onboardingTranscWhisperDesc().contains("150")) << code;
        EXPECT_TRUE(l10n->parakeetWindowsNotice().contains("680")) << code;
        EXPECT_TRUE(l10n->syncPassphraseTooShort().contains("12")) << code;
        EXPECT_TRUE(l10n->vaultPasswordTooShort().contains('6')) << code;
        // The address contains no digits, so a "60" in the result can only come from the message
        // itself.
        EXPECT_TRUE(l10n->loginCodeSentTo("a@b.c").contains("60")) << code;
    }
    // The onboarding's Groq page speaks both languages and keeps its 30 seconds.
    for (const L10n* l10n : {&pt(), &hu()}) {
        EXPECT_NE(l10n->groqOnboardingTitle(), en().groqOnboardingTitle()) << l10n->localeName().toStdString();
        EXPECT_TRUE(l10n->groqOnboardingTitle().contains("30")) << l10n->localeName().toStdString();
    }
}

}  // namespace
}  // namespace quillora::test
