// The catalogue compiled into the library: its members, their English texts and the
// state of every language file.
#include "l10n/l10n.h"
#include "l10n/l10n_catalogue.h"
#include "l10n/l10n_catalogue_check.h"
#include "l10n/l10n_delegate.h"

#include <QMap>
#include <QSet>
#include "l10n_fixtures.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

const L10nCatalogue& catalogue() { return L10nCatalogue::builtIn(); }

TEST(BuiltInCatalogueTest, EveryLanguageFilePassesTheCheck) {
    const QStringList problems = L10nCatalogueCheck::run(catalogue());
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST(BuiltInCatalogueTest, AccessorsAndEnglishFileNameTheSameMembers) {
    QMap<QString, L10n::Signature> accessors;
    for (const L10n::Signature& s : L10n::signatures()) accessors.insert(s.key, s);
    const QStringList keys = catalogue().memberKeys();
    EXPECT_EQ(QStringList(accessors.keys()), keys);
    for (const QString& key : keys) {
        const L10nMemberSpec& memberDef = catalogue().memberDefs()[key];
        QStringList names, types;
        for (const auto& p : memberDef.params) {
            names << p.name;
            types << (p.type == L10nMemberSpec::ParamType::count ? "int" : "String");
        }
        EXPECT_EQ(accessors.value(key).params, names) << key.toStdString();
        EXPECT_EQ(accessors.value(key).types, types) << key.toStdString();
    }
}

TEST(BuiltInCatalogueTest, MembersPerGroup) {
    struct Group {
        const char* name;
        int members;
        int withParameters;
    };
    // exportSummary counts with the settings although it shares another member's text.
    // The projects group holds the message of a project lock that stopped part-way; home
    // holds the caption of the project dialog's icons beside that of its colours, and the
    // report of a bulk delete some of whose notes failed, the merge question's two outcomes
    // for the recordings and its failed join, and the word that a locked project's new
    // notes go to the inbox. The settings group holds the writing-style list's move up and
    // move down. Home also holds the window's close button and the title of a note made
    // from typed text; the settings the sync and audio groups' titles and the names and
    // descriptions of the 29 built-in writing styles; onboarding the translator's auto-copy
    // tooltips. The last additions are the texts once written in Slovak in the code: home 21
    // (start-up error screen, sharing, language-model and merge failures), notePage 5 (export
    // labels, speaker label), projects 26 (digest, tasks inbox, project export, synthesis
    // title, task reminder title), settings 16 (AI activity, model list), transcriptionSettings 31 (local-model
    // sheet, download dialogs, a download's HTTP failure), onboarding 1, audioSettings 3 (output devices). The shared
    // group holds where a saved file went and the two lines of the Wayland notice. Then the
    // words of outcomes that were silent: home 4 (no matching notes, an empty trash), notePage
    // 1 (a tag not created), sync 1 (rows not applied yet), settings 1 (the wizard's missing
    // key), transcriptionSettings 1 (Whisper waits for its model), onboarding 2 (an unspoken
    // translation, a Groq check without an answer), cleanupSettings 1 (Parakeet unavailable).
    // Home 1: the title of a failed dictation in the interface's language.
    // Last the speech-to-text failures told by their cause, home 11 (7 with parameters), the
    // titles of imported recordings, home 2 (1), and a note not found, notePage 1.
    // The tag selector's own words: notePage 3 (its search hint, the offer to create the typed
    // name, a chip's remove button); audioSettings 1 (the voice model's heading).
    // transcriptionSettings then holds why Whisper cannot run without its library.
    // Then the player's missing recording (home 1), why a task dialog opens empty (notePage
    // 2: no answer from the model, no task in the note) and the assistant's voice sample
    // (audioSettings 3: its text, its failure, its stop button).
    // Then the backup, restore and backup-download failures told by their cause, sync 17
    // (5 with parameters).
    // audioSettings 3: the headings of the voice picker's groups (cloned, generated, premade).
    // Then the sample texts of two name fields: audioSettings 1 (an agent), notePage 1 (a style).
    // Then the project-archive failures told by their cause, projects 12 (9 with parameters).
    // Then the desktop layer's words, shared 23: the tray menu's ten entries, its eight
    // tooltips, and the titles and messages of a missing and of a muted microphone; home 2,
    // the short names of the two speech-to-text engines that are words, not names. Then the
    // speech output's failures told by their cause, audioSettings 11 (5 with parameters):
    // seven of speaking, four of the voice list.
    // Last the shared texts of failures shown by their kind, shared 11: an unreadable model
    // answer, the database, incomplete data, a file, a setting, the sign-in server's refusal,
    // a server's unexpected answer, a failed decryption, the secure storage (2) and the audio
    // conversion; the player's two kinds of failure, a recording not opened and one not
    // played; a session the server refused, a sync key not found and a sign-in code refused.
    // Then the sync run's failures told by their cause, sync 3 (1 with parameters): a key not
    // on this device, a device deactivated, the sync server's failing HTTP status.
    // Then the on-device Parakeet engine's failures told by their cause, cleanupSettings 19 (6
    // with parameters): its installation, its server and the recording it is given.
    // Home 1: a shared text that finds no clipboard. NotePage 1: a proposal (tags, a task)
    // whose page closed before the user could choose.
    // Projects 2, beside the vault's other words: a lock removal refused where this device's
    // vault cannot open the notes, and the vault dialog's offer to record into the inbox.
    // Projects 1: the warning that a locked project's copy as text is not encrypted.
    // NotePage 4: the words of a note's source line (typed text, a project synthesis, a
    // rewrite, the offline engine).
    // Home 3: a recording saved without a transcript, and the keys another installation sealed
    // (their title and their text naming the services).
    // Onboarding 2: the features page's rows of this desktop, the hotkey and audio files
    // imported from the computer, where a phone has the bubble and the share sheet.
    // Projects 2: a move into a locked project that was not unlocked, and an archive import
    // refused while its target project is locked.
    // Home 1: the hint of a search without hits while no tag filter is set. Note page 2: the
    // failure of one part of a long note's summary or rewrite.
    // Shared 1: a size below a kilobyte, the byte word in the form its count takes.
    // Note page 1: a rewrite not saved because its locked project's vault stayed closed.
    const Group groups[] = {{"home", 95 + 2 + 4 + 1 + 1 + 21 + 4 + 1 + 11 + 2 + 1 + 2 + 1 + 3 + 1, 16 + 1 + 1 + 5 + 7 + 1 + 1 + 1},
                            {"notePage", 127 + 5 + 1 + 1 + 3 + 2 + 1 + 1 + 4 + 2 + 1, 8 + 1 + 1 + 1 + 2},
                            {"projects", 60 + 1 + 26 + 12 + 1 + 2 + 1 + 2, 8 + 1 + 9 + 9 + 1},        {"sync", 127 + 1 + 17 + 3, 22 + 1 + 5 + 1},
                            {"settings", 122 + 2 + 3 + 2 * 29 + 16 + 1, 4 + 2},     {"transcriptionSettings", 64 + 31 + 1 + 1, 4 + 7},
                            {"onboarding", 105 + 2 + 1 + 2 + 2, 2},                     {"audioSettings", 33 + 3 + 1 + 3 + 4 + 11, 5},
                            {"cleanupSettings", 41 + 1 + 19, 8 + 6},                 {"shared", 19 - 1 + 3 + 23 + 11 + 2 + 2 + 1 + 1, 1 + 1 + 1}};
    QMap<QString, int> members, withParameters;
    for (const L10nMemberSpec& memberDef : catalogue().memberDefs()) {
        ++members[memberDef.group];
        if (!memberDef.params.isEmpty()) ++withParameters[memberDef.group];
    }
    int total = 0;
    for (const Group& g : groups) {
        EXPECT_EQ(members.value(g.name), g.members) << g.name;
        EXPECT_EQ(withParameters.value(g.name), g.withParameters) << g.name;
        total += g.members;
    }
    EXPECT_EQ(catalogue().memberDefs().size(), total);
}

TEST(BuiltInCatalogueTest, EnglishTextsOfEachGroup) {
    const L10n en = lookupL10n("en");
    struct Sample {
        QString actual;
        const char* expected;
    };
    const Sample samples[] = {
        {en.searchNotes(), "Search notes..."},
        {en.trayHintBody(), "The window is now hidden in the system tray. Click the tray icon to show it again, "
                            "or use the recording hotkey at any time."},
        {en.mergeNotesMessage(3), "This will merge 3 notes into one. Audio files will be joined with a 1s gap."},
        {en.deleteNoteMessage(), "This action is irreversible. The audio file and all data will be deleted."},
        {en.stylePromptHint(), "e.g. Write like Raymond Chandler - noir fiction style, sharp wit"},
        {en.delete_(), "Delete"},
        {en.export_(), "Export"},
        {en.deleteProjectConfirm("Work", 4), "Delete project \"Work\"? 4 notes will be moved to Inbox."},
        {en.notes(), "notes"},
        {en.syncDialogSetupBody(), "Pick a passphrase used to encrypt your synced notes.\n\nWe cannot recover it. "
                                   "If you lose it, the cloud copy becomes unreadable — local data on your existing "
                                   "devices stays intact."},
        {en.syncDialogSetupTitle(), "Set up sync passphrase"},
        {en.loginCodeSentTo("a@b.c"), "We sent a code to a@b.c. It expires in 60 minutes."},
        {en.apiWizardStepCreateKey(), "Click \"Create API Key\""},
        // The key is kept on the computer the program runs on, not on a phone.
        {en.apiWizardStep1Desc(), "An API key is like a password that you give Quillora to use the AI service on your "
                                  "behalf. Your key stays only on this computer."},
        {en.languageJapanese(), "日本語"},
        {en.exportSummary(), "AI Summary"},
        {en.modelRejectedFallbackBody("OpenAI", "gpt-x", "gpt-y"),
         "OpenAI no longer accepts the model \"gpt-x\". This time Quillora used \"gpt-y\" instead. Choose a "
         "different model in Settings → AI so this doesn't happen again."},
        {en.parakeetOfflineDesc(), "Fast offline transcription — best for English. Use Whisper for other languages."},
        {en.helpFaqNoTranscriptDesc(), "Check: 1) Auto-transcribe is ON. 2) Provider is selected. 3) API key is "
                                       "entered (for cloud). 4) Internet connection (for cloud)."},
        {en.conversationTurnsCount(1), "1 turn"},
        {en.microphoneLevelTestDesc(), "This is a live indicator. Audio is not saved or sent anywhere, and no "
                                       "summary is generated. Speak normally, watch the signal strength, then stop "
                                       "the test yourself."},
        {en.audioOutputSystemDefault(), "System default"},
        {en.whisperTurboQ5Warning(), "Experimental model for powerful computers. It can use substantial memory "
                                     "and keep the processor busy for a long time. Base or Small remains "
                                     "recommended for everyday use."},
        {en.trashRetentionHours(1), "1 hour"},
        {en.cancel(), "Cancel"},
        {en.ok(), "OK"},
        {en.back(), "Back"},
    };
    for (const Sample& s : samples) EXPECT_EQ(s.actual, QString::fromUtf8(s.expected));
}

TEST(BuiltInCatalogueTest, SharedMembersShowTheirTargetsText) {
    const L10n en = lookupL10n("en");
    EXPECT_EQ(en.later(), en.onboardingTranscLater());
    EXPECT_EQ(en.trashRetentionNever(), en.never());
    EXPECT_EQ(en.audioOutputRefresh(), en.audioInputRefresh());
    EXPECT_EQ(en.quickNotesProjectName(), en.quickNotesSection());
    EXPECT_EQ(en.noProjectName(), en.allNotes());
    EXPECT_EQ(en.projectIconLabel(), en.styleIcon());
    EXPECT_EQ(en.helpFloatingBubble(), en.floatingBubble());
    EXPECT_EQ(en.onboardingSkip(), en.onboardingAiSkip());
    EXPECT_EQ(en.groqName(), en.providerGroq());
    EXPECT_EQ(en.emptyStateTipImport(), en.helpImportFromWhatsApp());
    EXPECT_EQ(en.lockScreenUnlock(), en.vaultUnlockProject());
    EXPECT_EQ(en.shareResult(), en.share());
    EXPECT_EQ(en.importProjectError("disk full"), "Import failed: disk full");
    const L10n sk = lookupL10n("sk");
    EXPECT_EQ(sk.noProjectName(), "Bežné poznámky");
}

TEST(BuiltInCatalogueTest, EveryMemberAnswersInEveryLanguage) {
    for (const QString& code : L10nDelegate::supportedLocales()) {
        const L10n l10n = lookupL10n(code);
        for (const QString& key : catalogue().memberKeys()) {
            ASSERT_TRUE(l10n.contains(key)) << code.toStdString() << " " << key.toStdString();
            EXPECT_FALSE(l10n.text(key).isEmpty())
                << code.toStdString() << " " << key.toStdString();
        }
    }
}

TEST(BuiltInCatalogueTest, EveryLanguageFileIsComplete) {
    for (const QString& code : L10nCatalogue::supportedLanguages()) {
        ASSERT_NE(catalogue().file(code), nullptr) << code.toStdString();
        EXPECT_TRUE(catalogue().file(code)->complete) << code.toStdString();
    }
}

TEST(BuiltInCatalogueTest, OnlyNamesKeepTheirEnglishTextInOtherLanguages) {
    const L10n en = lookupL10n("en");
    for (const char* code : {"sk", "de", "ja", "fr", "cs"}) {
        const L10n l10n = lookupL10n(code);
        EXPECT_NE(l10n.coachMarkMicrophone(), en.coachMarkMicrophone()) << code;
        EXPECT_NE(l10n.helpFaqApiKeyError(), en.helpFaqApiKeyError()) << code;
        EXPECT_NE(l10n.openAIApiKey(), en.openAIApiKey()) << code;
        EXPECT_NE(l10n.apiWizardTitle("Groq"), "Set up Groq") << code;
        EXPECT_TRUE(l10n.apiWizardTitle("Groq").contains("Groq")) << code;
        // The languages' own names and the providers' names are the same everywhere.
        EXPECT_EQ(l10n.languageSlovak(), "Slovenčina") << code;
        EXPECT_EQ(l10n.providerGroq(), "Groq") << code;
    }
}

TEST(BuiltInCatalogueTest, TextsThePartsGiveInOtherLanguages) {
    EXPECT_EQ(lookupL10n("sk").voiceNoteTitle("9:05"), "Poznámka 9:05");
    EXPECT_EQ(lookupL10n("cs").voiceNoteTitle("9:05"), "Poznámka 9:05");
    EXPECT_EQ(lookupL10n("de").continueAnyway(), "Fortfahren");
    EXPECT_EQ(lookupL10n("pl").today(), "Dzisiaj");
    EXPECT_EQ(lookupL10n("ja").transcribedIn("2.5"), "2.5秒で文字起こし完了");
    EXPECT_EQ(lookupL10n("zh").transcribedIn("2.5"), "2.5秒完成转录");
    EXPECT_EQ(lookupL10n("hu").transcribedIn("2.5"), "Átírva 2.5 mp alatt");
    EXPECT_EQ(lookupL10n("ru").transcribedIn("2.5"), "Транскрибировано за 2.5с");
    EXPECT_EQ(lookupL10n("ja").trashedNotesCount(3), "ゴミ箱に3件のノート");
}

TEST(BuiltInCatalogueTest, TranslationsKeepTheirLanguagesRules) {
    const L10n de = lookupL10n("de");
    const L10n ja = lookupL10n("ja");
    EXPECT_EQ(de.apiWizardTitle("Groq"), "Groq einrichten");
    EXPECT_EQ(de.apiWizardStepGoTo("console.groq.com"), QString::fromUtf8("Öffne console.groq.com"));
    EXPECT_TRUE(ja.apiWizardStepGoTo("console.groq.com").startsWith("console.groq.com"));
    EXPECT_TRUE(ja.apiWizardStepCopyKey("gsk_").endsWith(QString::fromUtf8("）")));
    // Only English and Slovak show the count when merging.
    EXPECT_FALSE(de.mergeNotesMessage(5).contains('5'));
    EXPECT_FALSE(ja.notesMerged(5).contains('5'));
    EXPECT_TRUE(lookupL10n("sk").mergeNotesMessage(5).contains('5'));
    // Japanese has one wording for every count.
    QString one = ja.deleteNotesMessage(1), five = ja.deleteNotesMessage(5);
    EXPECT_EQ(one.replace('1', '5'), five);
    EXPECT_EQ(de.deleteNotesMessage(1), QString::fromUtf8("Möchtest du 1 Notiz wirklich löschen?"));
    EXPECT_EQ(de.deleteNotesMessage(0), QString::fromUtf8("Möchtest du 0 Notizen wirklich löschen?"));
    EXPECT_EQ(ja.lockScreenUnlock(), ja.syncUnlockButton());
    EXPECT_NE(ja.syncUnlockButton(), ja.vaultUnlockProject());
    EXPECT_EQ(de.exportSummary(), de.aiSummarization());
    EXPECT_EQ(de.geminiApiKey(), QString::fromUtf8("Google-Gemini-API-Schlüssel"));
}

}  // namespace
}  // namespace quillora::test
