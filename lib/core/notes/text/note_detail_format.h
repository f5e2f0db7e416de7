#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

#include "l10n/l10n.h"

namespace quillora {

class LocaleFormat;

// The texts the note page shows for sizes, times and due dates; sizes and dates as the
// interface's language writes them.
class NoteDetailFormat {
public:
    enum class DueKind { today, tomorrow, overdue, later };

    // The size of the file at `path`; none without a path or a readable file.
    static std::optional<QString> fileSizeOf(const std::optional<QString>& path, const LocaleFormat& format);
    // Minutes and seconds padded to two digits; minutes go on past 60 ("62:05").
    static QString elapsed(std::chrono::seconds seconds);
    // "01:05", and from one hour up "1:02:05".
    static QString playerTime(std::chrono::milliseconds position);
    // Compared by calendar day in local time; tomorrow is the next calendar day, also
    // across a change of the clocks.
    static DueKind dueKind(const QDateTime& due, const QDateTime& now);
    // The player's slider: at least 1 ms long, the position inside it.
    static qint64 sliderMaximum(std::chrono::milliseconds duration);
    static qint64 sliderValue(std::chrono::milliseconds position, std::chrono::milliseconds duration);
    // Where a note's text came from, in words: an engine's name, or what made the note
    // (typed text, a project synthesis, a rewrite) in the language of `texts`.
    static QString sourceLabel(const QString& provider, const L10n& texts);
    // The footer line under a transcript: source, model and language joined by " • ".
    static QString transcriptFooter(const std::optional<QString>& provider, const std::optional<QString>& localModel,
                                    const QString& cloudModel, const std::optional<QString>& language,
                                    const L10n& texts);
};

}  // namespace quillora
