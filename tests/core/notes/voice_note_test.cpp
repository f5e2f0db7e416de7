/*
 * Checks how a stored Note row becomes a VoiceNote and goes back as a companion, and which texts a
 * card derives from it. The tests start from one plain row, or from an empty VoiceNote where only
 * the provider matters, and change just the fields under test. Fallback titles depend on the
 * recording time, while engine labels and text-note titles also depend on the interface language.
 */
#include <gtest/gtest.h>

#include "core/notes/models/note_title.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"

namespace quillora::test {
namespace {

// Title, transcripts, project and audio are left unset for the tests to fill. The expected titles
// rest on the time 9:05:30, which is shown as 9:05.
Note row() {
    Note n;
    n.id = "n";
    n.status = "local_only";
    n.recordedAt = QDateTime(QDate(2025, 3, 4), QTime(9, 5, 30));
    n.createdAt = n.recordedAt;
    n.updatedAt = n.recordedAt;
    return n;
}

TEST(VoiceNote, TranscriptPrefersTheCleanedColumnWhenPresent) {
    struct Case {
        std::optional<QString> raw;
        std::optional<QString> clean;
        std::optional<QString> expected;
    };
    // Presence decides, not content: an empty cleaned transcript still hides "raw" and gives an
    // empty text. Null comes out only when both columns are null.
    const QList<Case> cases{
        {QString("raw"), std::nullopt, QString("raw")},
        {QString("raw"), QString("clean"), QString("clean")},
        {QString("raw"), QString(""), QString("")},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Note n = row();
        n.transcriptRaw = c.raw;
        n.transcriptClean = c.clean;
        EXPECT_EQ(VoiceNote::fromDb(n).transcript, c.expected);
    }
}

TEST(VoiceNote, WritesTheTranscriptAsRawAndLeavesStoreColumnsAbsent) {
    Note n = row();
    n.transcriptClean = QString("clean");
    n.durationMs = 61'999;
    n.projectId = QString("p");
    // The model holds a single transcript, so the cleaned text read from the row is written back
    // into the raw column. The cleaned column is left out of the write.
    const NotesCompanion c = VoiceNote::fromDb(n).toDbCompanion();
    EXPECT_EQ(c.transcriptRaw.value(), QString("clean"));
    EXPECT_FALSE(c.transcriptClean.present());
    EXPECT_FALSE(c.createdAt.present() || c.updatedAt.present() || c.syncedAt.present() || c.userId.present());
    // A present column holding null differs from an absent one: the missing title is written as
    // null, whereas the timestamps kept by the store are not written at all.
    EXPECT_TRUE(c.title.present());
    EXPECT_EQ(c.title.value(), std::nullopt);
    // The duration survives to the millisecond; 61'999 is not cut to whole seconds.
    EXPECT_EQ(c.durationMs.value(), 61'999);
    EXPECT_EQ(c.recordedAt.value(), n.recordedAt);
}

TEST(VoiceNote, CopyWithKeepsUnchangedFieldsAndCanClearTheProject) {
    VoiceNote n = VoiceNote::fromDb(row());
    n.projectId = QString("p");
    n.title = QString("Old");
    VoiceNoteChanges changes;
    changes.projectId = QString("q");
    // The flag wins over the new value "q". It is needed because an unset optional in the changes
    // means keep, as the title "Old" shows, and so cannot also mean clear.
    changes.clearProjectId = true;
    changes.isPinned = true;
    const VoiceNote copy = n.copyWith(changes);
    EXPECT_FALSE(copy.projectId);
    EXPECT_TRUE(copy.isPinned);
    EXPECT_EQ(copy.title, QString("Old"));
}

TEST(VoiceNote, DerivedTexts) {
    VoiceNote n = VoiceNote::fromDb(row());
    EXPECT_EQ(n.displayTitle(), "Voice Note 9:05");
    n.title = QString("");
    EXPECT_EQ(n.displayTitle(), "Voice Note 9:05");
    // A title with this prefix is shown as it stands; it counts as a title, so no fallback is
    // used.
    n.title = QString("QU_ENC:abc");
    EXPECT_EQ(n.displayTitle(), "QU_ENC:abc");

    // Part seconds are cut, not rounded: 59'900 ms gives 0:59. Hours appear from 3'600'000 ms on,
    // and the minutes then take two digits, so 3'725'000 ms reads 1:02:05.
    const QList<std::pair<qint64, QString>> durations{
        {0, "0:00"}, {59'900, "0:59"}, {65'000, "1:05"}, {3'600'000, "1:00:00"}, {3'725'000, "1:02:05"}};
    for (const auto& [ms, text] : durations) {
        n.duration = std::chrono::milliseconds(ms);
        EXPECT_EQ(n.durationString(), text) << ms;
    }

    // Provider ids match exactly, case included: "OpenAI" gets no label while "openai" does. An id
    // without a label gives an empty string, as null does.
    const QList<std::pair<std::optional<QString>, QString>> providers{
        {QString("openai"), "Whisper"},      {QString("whisperLocal"), "Whisper offline"},
        {QString("OpenAI"), ""},             {QString("rewrite"), ""},
        {std::nullopt, ""},                  {QString("vosk"), "Vosk"},
    };
    for (const auto& [provider, label] : providers) {
        n.transcriptionProvider = provider;
        EXPECT_EQ(n.providerShortName(), label);
    }
    // An empty path counts as no audio, just like a null one.
    n.audioPath = QString("");
    EXPECT_FALSE(n.hasAudio());
    n.summary = QString("s");
    EXPECT_TRUE(n.hasSummary());
}

// The card's engine label: a name stays as it is in every language, a word follows the interface.
TEST(VoiceNote, EngineLabelsThatAreWordsComeFromTheCatalogue) {
    struct Case {
        std::optional<QString> provider;
        // Empty when the label is the same in every language, or when there is none.
        const char* key;
        const char* spanish;  // what the card shows in Spanish
    };
    const Case cases[] = {
        {QString("whisperLocal"), "providerShortWhisperLocal", "Whisper sin conexión"},
        {QString("systemStt"), "providerShortSystem", "Sistema"},
        {QString("openai"), "", "Whisper"},
        {QString("groq"), "", "Groq"},
        {std::nullopt, "", ""},
    };
    const L10n es = lookupL10n(QStringLiteral("es"));
    VoiceNote n;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.provider.value_or("<none>").toStdString());
        n.transcriptionProvider = c.provider;
        EXPECT_EQ(n.providerShortNameKey(), QString::fromLatin1(c.key));
        // A caller must ask for the key first and use providerShortName only when the key is
        // empty; otherwise a translated word would stay untranslated.
        const QString shown = n.providerShortNameKey().isEmpty() ? n.providerShortName() : es.text(n.providerShortNameKey());
        EXPECT_EQ(shown, QString::fromUtf8(c.spanish));
    }
}

}  // namespace
}  // namespace quillora::test

namespace quillora::test {

// A note typed or pasted in is titled as a text note; a recording keeps its voice-note
// title even when its audio was deleted after the transcription.
TEST(VoiceNote, TypedTextIsTitledAsATextNote) {
    L10nScope l10n(QStringLiteral("de"));
    // A text note needs both conditions: the provider is "manual" and the audio path is null or
    // empty. A manual note with a recording stays a voice note, as does one without audio whose
    // provider is "openai" or unknown.
    const struct {
        std::optional<QString> audio;
        std::optional<QString> provider;
        bool textNote;
        QString title;
    } cases[] = {
        {std::nullopt, QString("manual"), true, "Textnotiz 9:05"},
        {QString(""), QString("manual"), true, "Textnotiz 9:05"},
        {QString("/rec/a.m4a"), QString("manual"), false, "Sprachnotiz 9:05"},
        {std::nullopt, QString("openai"), false, "Sprachnotiz 9:05"},
        {std::nullopt, std::nullopt, false, "Sprachnotiz 9:05"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since the title set at the end of the loop would otherwise
        // hide the next case's fallback.
        VoiceNote n = VoiceNote::fromDb(row());
        n.audioPath = c.audio;
        n.transcriptionProvider = c.provider;
        SCOPED_TRACE(c.provider.value_or("<none>").toStdString());
        EXPECT_EQ(n.isTextNote(), c.textNote);
        EXPECT_EQ(NoteTitle::shown(l10n.current(), n), c.title);
        // A title of its own is shown unchanged for both kinds of note.
        n.title = QString("Einkauf");
        EXPECT_EQ(NoteTitle::shown(l10n.current(), n), "Einkauf");
    }
}

}  // namespace quillora::test
