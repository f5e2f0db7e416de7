/*
 * Decides between a note's text and its recording and passes the choice to one shared sheet. A
 * single note falls back to its audio when it has no text, while several notes go either all as
 * one joined text or as a set of files, never mixed.
 */
#include "core/helpers/share_utils.h"

#include <QFileInfo>
#include <QStringList>

#include "core/helpers/desktop_share_sheet.h"
#include "core/helpers/share_exception.h"
#include "core/services/files/qt_save_file_dialog.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

namespace {
// A transcript of nothing but blanks counts as none; the trimming serves this test only.
bool hasTranscript(const VoiceNote& note) { return note.transcript && !note.transcript->trimmed().isEmpty(); }
}  // namespace

void ShareUtils::setShareSheet(std::shared_ptr<ShareSheet> sheet) { sheet_ = std::move(sheet); }

QCoro::Task<void> ShareUtils::shareText(QString text, QString subject) {
    auto sharing = sheet().shareText(text, subject);
    co_await sharing;
}

ShareSheet& ShareUtils::sheet() {
    static QtSaveFileDialog dialog;
    // Made at the first share without a sheet, so one set beforehand stays in use, and setting
    // null brings the default back.
    if (!sheet_) sheet_ = std::make_shared<DesktopShareSheet>(dialog);
    return *sheet_;
}

// Each content type falls back to the other text: with "summary", a note that has only a
// transcript still yields the transcript.
std::optional<QString> ShareUtils::textOf(const VoiceNote& note, const QString& contentType) {
    // Shared exactly as stored: not trimmed, no heading.
    if (contentType == QStringLiteral("summary")) {
        if (note.hasSummary()) return note.summary;
        if (hasTranscript(note)) return note.transcript;
        return std::nullopt;
    }
    if (hasTranscript(note)) return note.transcript;
    if (note.hasSummary()) return note.summary;
    return std::nullopt;
}

QCoro::Task<QStringList> ShareUtils::shareNote(VoiceNote note, QString contentType) {
    const std::optional<QString> text = textOf(note, contentType);
    if (!text) {
        auto sharingAudio = shareNoteAudio(note);
        co_return co_await sharingAudio;
    }
    auto sharing = sheet().shareText(*text, note.displayTitle());
    co_await sharing;
    co_return QStringList();
}

QCoro::Task<QStringList> ShareUtils::shareNotes(QList<VoiceNote> notes, QString contentType, L10n texts) {
    if (notes.isEmpty()) co_return QStringList();
    // A single note gets no heading and no counted subject, and its failures are more precise:
    // noteHasNoAudio or audioFileMissing instead of noAudioFiles.
    if (notes.size() == 1) {
        auto sharingOne = shareNote(notes.first(), contentType);
        co_return co_await sharingOne;
    }
    // One note without a text is enough to switch the whole selection to recordings, so that no
    // note is replaced by an empty block.
    bool everyNoteHasText = true;
    for (const VoiceNote& note : notes) everyNoteHasText = everyNoteHasText && textOf(note, contentType).has_value();

    if (everyNoteHasText) {
        QStringList blocks;
        for (const VoiceNote& note : notes)
            blocks.append(QStringLiteral("📝 ") + note.displayTitle() + QStringLiteral("\n") + *textOf(note, contentType));
        const QString subject = texts.shareNotesSubject(notes.size());
        auto sharingText = sheet().shareText(blocks.join(QStringLiteral("\n\n---\n\n")), subject);
        co_await sharingText;
        co_return QStringList();
    }

    // Not every note has a text: the recordings go instead, of every note that has one.
    QStringList files;
    // Notes whose recording is absent or gone from the disk are left out; the call fails only when
    // no file remains.
    for (const VoiceNote& note : notes)
        if (note.hasAudio() && QFileInfo(*note.audioPath).isFile()) files.append(*note.audioPath);
    if (files.isEmpty()) throw ShareException(ShareFailure::noAudioFiles);
    // Counts the files that really go: of five notes with two recordings missing, the subject says
    // three.
    const QString subject = texts.shareNotesSubject(files.size());
    auto sharingFiles = sheet().shareFiles(files, subject);
    co_return co_await sharingFiles;
}

QCoro::Task<QStringList> ShareUtils::shareFile(QString path, QString subject) {
    auto sharing = sheet().shareFiles(QStringList{path}, subject);
    co_return co_await sharing;
}

QCoro::Task<QStringList> ShareUtils::shareNoteAudio(VoiceNote note) {
    // Tested before `audioPath` is dereferenced, and kept apart from a missing file so that the
    // user learns which of the two it was.
    if (!note.hasAudio()) throw ShareException(ShareFailure::noteHasNoAudio);
    // The stored path as it is: it is not looked up again in the recording folders.
    if (!QFileInfo(*note.audioPath).isFile()) throw ShareException(ShareFailure::audioFileMissing);
    auto sharing = sheet().shareFiles(QStringList{*note.audioPath}, note.displayTitle());
    co_return co_await sharing;
}

}  // namespace quillora
