/*
 * Turns the raw values of a note into the short texts and numbers its page shows. The methods are
 * static and keep no state, so each result depends on the arguments alone, apart from the file
 * size, which is read from disk on every call. The slider's position is clamped with the slider's
 * own maximum, and the transcript footer starts with the source label.
 */
#include "core/notes/text/note_detail_format.h"

#include <QFileInfo>
#include <QStringList>
#include <algorithm>

#include "core/utils/calendar_day.h"
#include "core/notes/models/voice_note.h"
#include "l10n/locale_format.h"

namespace quillora {

std::optional<QString> NoteDetailFormat::fileSizeOf(const std::optional<QString>& path, const LocaleFormat& format) {
    if (!path || path->isEmpty()) return std::nullopt;
    const QFileInfo info(*path);
    // A missing path and a directory both fail isFile(), so neither gets a size.
    if (!info.isFile() || !info.isReadable()) return std::nullopt;
    return format.dataSize(info.size());
}

QString NoteDetailFormat::elapsed(std::chrono::seconds seconds) {
    // A negative duration shows as "00:00".
    const qint64 total = std::max<qint64>(0, seconds.count());
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString NoteDetailFormat::playerTime(std::chrono::milliseconds position) {
    // Whole seconds, rounded down: 3725999 ms becomes 3725 s, which splits into 1 hour, 2 minutes
    // and 5 seconds.
    const qint64 total = std::max<qint64>(0, position.count() / 1000);
    const qint64 hours = total / 3600;
    const QString minutesSeconds = QStringLiteral("%1:%2")
                                       .arg((total % 3600) / 60, 2, 10, QLatin1Char('0'))
                                       .arg(total % 60, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QStringLiteral("%1:%2").arg(hours).arg(minutesSeconds) : minutesSeconds;
}

NoteDetailFormat::DueKind NoteDetailFormat::dueKind(const QDateTime& due, const QDateTime& now) {
    const qint64 days = CalendarDay::offset(due, now);
    if (days == 0) return DueKind::today;
    if (days == 1) return DueKind::tomorrow;
    // Today is tested first, so something due earlier on the current day is not yet overdue.
    if (days < 0) return DueKind::overdue;
    return DueKind::later;
}

qint64 NoteDetailFormat::sliderMaximum(std::chrono::milliseconds duration) {
    // The minimum of 1 keeps the range from being empty while the duration is 0, and gives
    // std::clamp below an upper bound that is never under its lower one.
    return std::max<qint64>(1, duration.count());
}

qint64 NoteDetailFormat::sliderValue(std::chrono::milliseconds position, std::chrono::milliseconds duration) {
    // A position of 5200 ms in a recording of 5000 ms gives 5000, and a negative one gives 0.
    return std::clamp<qint64>(position.count(), 0, sliderMaximum(duration));
}

QString NoteDetailFormat::sourceLabel(const QString& provider, const L10n& texts) {
    if (provider == QLatin1String("whisperLocal")) return texts.noteSourceWhisperLocal();
    if (provider == QLatin1String("openai")) return QStringLiteral("OpenAI");
    if (provider == QLatin1String("groq")) return QStringLiteral("Groq");
    if (provider == QLatin1String("elevenlabs")) return QStringLiteral("ElevenLabs");
    if (provider == QLatin1String("systemStt")) return texts.providerShortSystem();
    if (provider == QLatin1String(kTextNoteProvider)) return texts.noteSourceTyped();
    if (provider == QLatin1String("synthesis")) return texts.noteSourceSynthesis();
    if (provider == QLatin1String("rewrite")) return texts.noteSourceRewrite();
    // A name this version does not know (a newer engine's, from a sync peer) is still a name.
    return provider;
}

QString NoteDetailFormat::transcriptFooter(const std::optional<QString>& provider,
                                           const std::optional<QString>& localModel, const QString& cloudModel,
                                           const std::optional<QString>& language, const L10n& texts) {
    if (!provider || provider->isEmpty()) return QString();
    QStringList parts{sourceLabel(*provider, texts)};
    // The local model belongs only to whisperLocal and the cloud model only to openai; other
    // sources go straight to the language. A local model "base" with language "en" ends the line
    // in "BASE • EN".
    if (*provider == QLatin1String("whisperLocal")) {
        if (localModel && !localModel->isEmpty()) parts << localModel->toUpper();
    } else if (*provider == QLatin1String("openai")) {
        parts << cloudModel;
    }
    if (language && !language->isEmpty()) parts << language->toUpper();
    return parts.join(QStringLiteral(" • "));
}

}  // namespace quillora
