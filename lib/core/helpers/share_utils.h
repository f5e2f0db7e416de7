#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

#include "l10n/l10n.h"

namespace quillora {

class ShareSheet;
struct VoiceNote;

// Hands notes, or their recordings, to the share sheet. The content type is the export
// setting: "summary" prefers the summary, anything else the transcript. Fails with
// ShareException when there is nothing to share; a failure of the sheet itself reaches
// the caller unchanged. Several notes go with a subject counted in the language of `texts`.
// What shares files answers where the sheet saved them (empty when a text was shared, the
// files went to another program or the user cancelled).
class ShareUtils {
public:
    static QCoro::Task<QStringList> shareNotes(QList<VoiceNote> notes, QString contentType, L10n texts);
    static QCoro::Task<QStringList> shareNote(VoiceNote note, QString contentType);
    // Whether shareNote hands the note over as a text (a note with neither text shares its recording).
    static bool sharesText(const VoiceNote& note, const QString& contentType) { return textOf(note, contentType).has_value(); }
    static QCoro::Task<QStringList> shareNoteAudio(VoiceNote note);
    static QCoro::Task<void> shareText(QString text, QString subject);
    // One file, with `subject` as its subject.
    static QCoro::Task<QStringList> shareFile(QString path, QString subject);

    // The sheet used; by default the platform's. Meant to be set before sharing starts.
    static void setShareSheet(std::shared_ptr<ShareSheet> sheet);

private:
    static ShareSheet& sheet();
    // The note's text for `contentType`, or none when it has neither text.
    static std::optional<QString> textOf(const VoiceNote& note, const QString& contentType);

    static inline std::shared_ptr<ShareSheet> sheet_;
};

}  // namespace quillora
