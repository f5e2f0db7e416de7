// What the Chinese catalogue must keep beyond the generic check: the texts given in
// Chinese, word order around parameters, Chinese punctuation, texts shared with other
// members, one wording for every count and the keys that stay English.
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

const L10n& zh() {
    static const L10n l10n = lookupL10n("zh");
    return l10n;
}
const L10n& en() {
    static const L10n l10n = lookupL10n("en");
    return l10n;
}

TEST(ChineseCatalogueTest, TextsGivenInChinese) {
    EXPECT_EQ(zh().transcribedIn("2.5"), QString::fromUtf8("2.5秒完成转录"));
    EXPECT_EQ(zh().trashedNotesCount(3), QString::fromUtf8("回收站中有 3 条笔记"));
    EXPECT_EQ(zh().languageChinese(), QString::fromUtf8("中文"));
    EXPECT_EQ(zh().languageSlovak(), en().languageSlovak());  // each language named in itself
}

TEST(ChineseCatalogueTest, OneWordingForEveryCount) {
    for (const int count : {0, 1, 2, 5, 21, 1234}) {
        const QString n = QString::number(count);
        EXPECT_EQ(QString(zh().deleteNotesMessage(count)).replace(n, "7"), zh().deleteNotesMessage(7)) << count;
        EXPECT_EQ(QString(zh().deletedNotes(count)).replace(n, "7"), zh().deletedNotes(7)) << count;
        EXPECT_EQ(QString(zh().conversationTurnsCount(count)).replace(n, "7"), zh().conversationTurnsCount(7)) << count;
        EXPECT_TRUE(zh().mergeWarningNoTranscript(count).startsWith(n + ' ')) << count;  // the count first
    }
    // Merging names no count and no audio gap, as in every language but English and Slovak.
    EXPECT_FALSE(zh().mergeNotesMessage(5).contains('5'));
    EXPECT_FALSE(zh().notesMerged(5).contains('5'));
}

TEST(ChineseCatalogueTest, ParametersStandWhereChinesePutsThem) {
    // Corner brackets around a project's name.
    EXPECT_TRUE(zh().deleteProjectConfirm("Work", 4).contains(QString::fromUtf8("「Work」")));
    EXPECT_TRUE(zh().deleteProjectConfirm("Work", 4).contains('4'));
    // Text before and after the parameter.
    for (const QString& text : {zh().lockScreenUnlockReason("Windows Hello"), zh().syncDeviceFirstSeen("5 min")}) {
        EXPECT_FALSE(text.startsWith("Windows Hello") || text.startsWith("5 min")) << text.toStdString();
        EXPECT_FALSE(text.endsWith("Windows Hello") || text.endsWith("5 min")) << text.toStdString();
    }
    // The verb before the count, a counter word after it.
    for (const QString& text : {zh().syncReportPushed(3), zh().syncReportPulled(3), zh().syncReportDeletesSent(3),
                                zh().syncReportDeletedHere(3)}) {
        EXPECT_FALSE(text.startsWith('3')) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("3 条"))) << text.toStdString();
    }
    // "Imported" before the first number; both numbers shown.
    const QString imported = zh().importComplete(3, 1);
    EXPECT_LT(imported.indexOf(QString::fromUtf8("导入")), imported.indexOf('3'));
    EXPECT_TRUE(imported.contains('1'));
    // The number first in relative times.
    EXPECT_TRUE(zh().syncRelativeMinutes(5).startsWith("5 "));
    EXPECT_TRUE(zh().syncRelativeHours(5).startsWith("5 "));
    EXPECT_TRUE(zh().syncRelativeDays(5).startsWith("5 "));
    // The key prefix inside full-width parentheses, with a word before and after it.
    const QString copyKey = zh().apiWizardStepCopyKey("gsk_");
    EXPECT_TRUE(copyKey.endsWith(QString::fromUtf8("）")));
    EXPECT_FALSE(copyKey.contains(QString::fromUtf8("（gsk_")));
    EXPECT_FALSE(copyKey.contains(QString::fromUtf8("gsk_）")));
    EXPECT_TRUE(zh().importProjectSuccess("Work", 4).indexOf("Work") < zh().importProjectSuccess("Work", 4).indexOf('4'));
    EXPECT_TRUE(zh().syncDeactivateConfirmBody("Laptop").startsWith("Laptop"));
}

TEST(ChineseCatalogueTest, ChinesePunctuation) {
    // The lock screen's error ends its label in a full-width colon without a blank.
    EXPECT_EQ(zh().lockScreenError("x"), QString::fromUtf8("错误：x"));
    EXPECT_EQ(zh().error("x"), QString::fromUtf8("错误：x"));
    // No half-width sentence punctuation after a Chinese character anywhere in the catalogue.
    const QRegularExpression halfWidthAfterHan(QStringLiteral("\\p{Han}[,.:;?!()]"));
    for (const L10n::Signature& s : L10n::signatures()) {
        if (!s.params.isEmpty()) continue;
        const QString text = zh().text(s.key);
        EXPECT_FALSE(halfWidthAfterHan.match(text).hasMatch()) << s.key.toStdString() << ": " << text.toStdString();
    }
}

TEST(ChineseCatalogueTest, SharedAndOwnTexts) {
    EXPECT_EQ(zh().syncDialogSetupTitle(), zh().syncSetupTitle());
    EXPECT_EQ(zh().syncUnlockButton(), zh().vaultUnlockProject());
    EXPECT_EQ(zh().lockScreenUnlock(), zh().vaultUnlockProject());
    EXPECT_NE(zh().importAsNewProject(), zh().newProject());
    EXPECT_EQ(zh().notes(), zh().allNotes());
    EXPECT_EQ(zh().exportSummary(), zh().aiSummarization());
    EXPECT_EQ(zh().audioOutputSystemDefault(), zh().audioInputSystemDefault());
    EXPECT_EQ(zh().copyToClipboard(), zh().quickNotesAutoCopy());
    EXPECT_EQ(zh().onboardingDemoDownloadFailed("404"), zh().importErrorDownloadFailed("404"));
    EXPECT_EQ(zh().loginEmailHint(), en().loginEmailHint());
    EXPECT_EQ(zh().noProjectName(), zh().allNotes());
    EXPECT_EQ(zh().quickNotesProjectName(), zh().quickNotesSection());
}

TEST(ChineseCatalogueTest, OwnWordingWhereOnceOnlyEnglishAndSlovakHadTexts) {
    EXPECT_NE(zh().coachMarkMicrophone(), en().coachMarkMicrophone());
    EXPECT_NE(zh().postRecordingTranscribing(), en().postRecordingTranscribing());
    EXPECT_EQ(zh().apiWizardTitle("Groq"), QString::fromUtf8("设置 Groq"));
    EXPECT_NE(zh().helpFaqApiKeyError(), en().helpFaqApiKeyError());
    EXPECT_NE(zh().openAIApiKey(), en().openAIApiKey());
    EXPECT_NE(zh().geminiApiKey(), en().geminiApiKey());
    EXPECT_NE(zh().whisperOfflineProvider(), en().whisperOfflineProvider());
    EXPECT_NE(zh().parakeetOfflineProvider(), en().parakeetOfflineProvider());
    EXPECT_NE(zh().assistantAgentIdHint(), en().assistantAgentIdHint());
    EXPECT_TRUE(zh().whisperOfflineProvider().startsWith("Whisper"));
    EXPECT_TRUE(zh().assistantModeBuiltIn().startsWith("Quillora"));
    // Names of services stay untranslated.
    EXPECT_TRUE(zh().configureLlmApiKey().contains("Anthropic"));
    EXPECT_TRUE(zh().ttsNoProvider().contains("ElevenLabs"));
}

}  // namespace
}  // namespace quillora::test
