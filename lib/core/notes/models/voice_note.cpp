/*
 * Converts notes between their database row and the application's model, and derives the texts
 * shown for a note. fromDb folds the row's two transcripts into one field, so toDbCompanion can no
 * longer tell which of them it came from. The label methods look the provider up in fixed tables
 * and answer with an empty string when it is missing or unknown.
 */
#include "core/notes/models/voice_note.h"

#include <QHash>

namespace quillora {

VoiceNote VoiceNote::fromDb(const Note& row) {
    VoiceNote n;
    n.id = row.id;
    n.title = row.title;
    // Only an absent cleaned transcript falls back to the raw one; an empty cleaned text counts as
    // present.
    n.transcript = row.transcriptClean ? row.transcriptClean : row.transcriptRaw;
    n.audioPath = row.audioPath;
    n.duration = std::chrono::milliseconds(row.durationMs);
    n.createdAt = row.recordedAt;
    n.isTranscribed = row.isTranscribed;
    n.isPinned = row.isPinned;
    n.isArchived = row.isArchived;
    n.keepAudioForever = row.keepAudioForever;
    n.syncStatus = row.status;
    n.transcriptionProvider = row.transcriptionProvider;
    n.transcriptionLanguage = row.transcriptionLanguage;
    n.summary = row.summaryShort;
    n.projectId = row.projectId;
    n.trashedAt = row.trashedAt;
    n.previousProjectId = row.previousProjectId;
    n.summaryStatus = row.summaryStatus;
    n.lastSummaryAttemptAt = row.lastSummaryAttemptAt;
    n.transcriptHash = row.transcriptHash;
    return n;
}

NotesCompanion VoiceNote::toDbCompanion() const {
    NotesCompanion c = NotesCompanion::insert(id);
    c.status = syncStatus;
    c.title = title;
    // If fromDb chose the cleaned text, that text is what goes into the raw column here.
    c.transcriptRaw = transcript;
    c.summaryShort = summary;
    c.transcriptionProvider = transcriptionProvider;
    c.transcriptionLanguage = transcriptionLanguage;
    c.audioPath = audioPath;
    c.durationMs = qint64(duration.count());
    c.isTranscribed = isTranscribed;
    c.isPinned = isPinned;
    c.isArchived = isArchived;
    c.keepAudioForever = keepAudioForever;
    c.projectId = projectId;
    c.trashedAt = trashedAt;
    c.previousProjectId = previousProjectId;
    c.summaryStatus = summaryStatus;
    c.lastSummaryAttemptAt = lastSummaryAttemptAt;
    c.transcriptHash = transcriptHash;
    c.recordedAt = createdAt;
    return c;
}

VoiceNote VoiceNote::copyWith(const VoiceNoteChanges& changes) const {
    VoiceNote n = *this;
    // Unset means "keep", so a title, transcript or summary can be emptied with an empty string
    // but not turned back to none.
    if (changes.title) n.title = changes.title;
    if (changes.transcript) n.transcript = changes.transcript;
    if (changes.isPinned) n.isPinned = *changes.isPinned;
    if (changes.isArchived) n.isArchived = *changes.isArchived;
    if (changes.keepAudioForever) n.keepAudioForever = *changes.keepAudioForever;
    if (changes.summary) n.summary = changes.summary;
    // Removing the project needs its own flag, because an unset projectId already means "keep".
    if (changes.clearProjectId)
        n.projectId.reset();
    else if (changes.projectId)
        n.projectId = changes.projectId;
    return n;
}

// The fallback is fixed English wording, unlike NoteTitle::shown, which takes it from the
// catalogue.
QString VoiceNote::displayTitle() const {
    if (title && !title->isEmpty()) return *title;
    const QTime time = createdAt.toLocalTime().time();
    return QStringLiteral("Voice Note %1:%2").arg(time.hour()).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString VoiceNote::durationString() const {
    // Part seconds are cut off: 3,725,900 ms gives 3725 s, shown as "1:02:05", and 65,000 ms gives
    // "1:05".
    const qint64 totalSeconds = duration.count() / 1000;
    const qint64 hours = totalSeconds / 3600;
    const qint64 minutes = (totalSeconds % 3600) / 60;
    const qint64 seconds = totalSeconds % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (hours > 0) return QStringLiteral("%1:%2:%3").arg(hours).arg(two(minutes), two(seconds));
    return QStringLiteral("%1:%2").arg(minutes).arg(two(seconds));
}

bool VoiceNote::isTextNote() const {
    // Both conditions count: a note with this provider that has audio is still a recording, and a
    // missing provider compares unequal.
    return !hasAudio() && transcriptionProvider == QLatin1String(kTextNoteProvider);
}

QString VoiceNote::providerShortName() const {
    static const QHash<QString, QString> labels{
        {QStringLiteral("openai"), QStringLiteral("Whisper")},
        {QStringLiteral("elevenlabs"), QStringLiteral("ElevenLabs")},
        {QStringLiteral("groq"), QStringLiteral("Groq")},
        {QStringLiteral("systemStt"), QStringLiteral("System")},
        {QStringLiteral("whisperLocal"), QStringLiteral("Whisper offline")},
        {QStringLiteral("vosk"), QStringLiteral("Vosk")},
    };
    return transcriptionProvider ? labels.value(*transcriptionProvider) : QString();
}

// A provider whose label is a translatable word needs an entry here as well as in the labels of
// providerShortName.
QString VoiceNote::providerShortNameKey() const {
    static const QHash<QString, QString> keys{
        {QStringLiteral("systemStt"), QStringLiteral("providerShortSystem")},
        {QStringLiteral("whisperLocal"), QStringLiteral("providerShortWhisperLocal")},
    };
    return transcriptionProvider ? keys.value(*transcriptionProvider) : QString();
}

}  // namespace quillora
