// The note page's menu, walking to the neighbouring notes, and the actions on the note:
// pin, archive, move, restore, delete, its recording kept or deleted, share and export.
#include "features/note_detail/screens/note_detail_page_controller.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <algorithm>

#include "core/database/app_database.h"
#include "core/database/file_system_exception.h"
#include "core/database/pseudo_view_ids.h"
#include "core/helpers/share_exception.h"
#include "core/helpers/share_utils.h"
#include "core/services/notes/note_detail_controller.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/services/tts/tts_service.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "core/services/notes/locked_move_target.h"
#include "core/services/notes/notes_repository.h"
#include "core/services/audio/player_notifier.h"
#include "core/notes/repositories/projects_repository.h"
#include "features/notes/widgets/move_to_project_sheet_controller.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

// ---------------------------------------------------------------------------------------
// Menu and walking

QVariantList NoteDetailPageController::menuEntries() {
    QVariantList entries;
    const auto note = shownNote();
    if (!note) return entries;
    const L10n t = l10n();
    auto entry = [](const QString& value, const QString& label, const QString& kind = QStringLiteral("normal")) {
        return QVariantMap{{"value", value}, {"label", label}, {"kind", kind}};
    };
    // A trashed note gets just these two entries, and the early return keeps pin, move, archive
    // and export away from it. The value "delete" is shared with the normal menu below under
    // another label; deleteNoteAsync looks at trashedAt again to decide which kind of deletion is
    // meant.
    if (note->trashedAt) {
        entries << entry("restore", t.restoreFromTrash()) << entry("delete", t.deletePermanently(), "error");
        return entries;
    }
    entries << entry("pin", note->isPinned ? t.unpin() : t.pin()) << entry("moveToProject", t.moveToProject())
            << entry("archive", note->isArchived ? t.unarchive() : t.archive()) << entry("export", t.export_());
    // The two optional entries depend on what the note has, so a note outside the trash shows
    // between five and seven entries. The move to the trash is appended last, after them.
    if (hasTranscript()) entries << entry("createTask", t.createTask());
    if (hasAudioFile()) entries << entry("deleteAudio", t.deleteAudio(), "warning");
    entries << entry("delete", t.moveToTrash(), "error");
    return entries;
}

// The strings compared here must match the values built in menuEntries exactly. An entry added
// there without a branch here can be chosen but does nothing, because an unknown value falls
// through silently.
void NoteDetailPageController::chooseMenuEntry(const QString& value) {
    if (value == QLatin1String("pin")) togglePin();
    else if (value == QLatin1String("moveToProject")) openMoveSheet();
    else if (value == QLatin1String("archive")) toggleArchive();
    else if (value == QLatin1String("export")) emit exportSheetRequested();
    else if (value == QLatin1String("createTask")) createTask();
    else if (value == QLatin1String("deleteAudio")) deleteAudio();
    else if (value == QLatin1String("delete")) deleteNote();
    else if (value == QLatin1String("restore")) restore();
}

void NoteDetailPageController::walk(int direction) { walkAsync(direction); }

// Silences the player and then speech, waiting for each in turn. The page object may be destroyed
// during either wait, so the token is tested before deps_ is touched again. The task returns
// nothing, so a caller cannot tell an early exit from a normal end and has to test its own token.
QCoro::Task<void> NoteDetailPageController::stopAudioBeforeWalk() {
    const LifeToken alive = guard_.token();
    if (deps_.player) {
        auto stopping = deps_.player->stop();
        co_await stopping;
        if (!alive) co_return;
    }
    if (deps_.tts && deps_.tts->isSpeaking()) {
        auto stopping = deps_.tts->stopSpeaking();
        co_await stopping;
        if (!alive) co_return;
    }
}

QCoro::Task<void> NoteDetailPageController::walkAsync(int direction) {
    if (!mounted_) co_return;
    const LifeToken alive = guard_.token();
    auto stopping = stopAudioBeforeWalk();
    co_await stopping;
    if (!alive) co_return;
    // A route without a filter becomes an empty string, which selects the active notes. The trash
    // and archive ids are compared first because the last branch takes whatever remains for a real
    // project id.
    const QString filter = route_.projectFilter.value_or(QString());
    QList<VoiceNote> notes;
    try {
        if (filter == PseudoViewIds::trash) {
            auto reading = deps_.notes->getTrashedNotes();
            notes = co_await reading;
            if (!alive) co_return;
        } else if (filter == PseudoViewIds::archive) {
            auto reading = deps_.notes->getArchivedNotes();
            notes = co_await reading;
            if (!alive) co_return;
        } else if (filter.isEmpty()) {
            auto reading = deps_.notes->getActiveNotes();
            notes = co_await reading;
            if (!alive) co_return;
        } else {
            auto reading = deps_.notes->getNotesByProject(filter);
            notes = co_await reading;
            if (!alive) co_return;
        }
    } catch (...) {
        if (alive) sayError(l10n().error(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Loading the notes"))));
        co_return;
    }
    // Two different conditions: the token says whether this object still exists, mounted_ whether
    // its page is still shown. The token has to come first, since reading mounted_ on a destroyed
    // object would be invalid.
    if (!alive || !mounted_) co_return;
    qsizetype index = -1;
    // The list was read afresh, so the note on the page may no longer be in it, for instance after
    // it was moved out of the filtered project. The index then stays -1 and the page asks to be
    // closed, as it has no neighbours to walk to.
    for (qsizetype i = 0; i < notes.size(); ++i)
        if (notes[i].id == route_.noteId) index = i;
    if (index < 0) {
        emit closeRequested(false);
        co_return;
    }
    // With three notes and the page on index 2, direction 1 gives target 3, which equals the size,
    // so the walk ends without a message. From index 1, direction -1 gives 0, the first note. The
    // walk does not wrap around at either end.
    const qsizetype target = index + direction;
    if (target < 0 || target >= notes.size()) co_return;
    QStringList ids;
    ids.reserve(notes.size());
    // The ids are sent in the order just read, so the target index passed with them points at the
    // same note as the id in the first argument.
    for (const VoiceNote& n : notes) ids << n.id;
    emit replaceRequested(notes[target].id, ids, int(target), filter, direction);
}

// ---------------------------------------------------------------------------------------
// Actions on the note

void NoteDetailPageController::togglePin() { togglePinAsync(); }

QCoro::Task<void> NoteDetailPageController::togglePinAsync() {
    const LifeToken alive = guard_.token();
    if (!hasNote()) co_return;
    // The old state is read before the toggle, because afterwards the shown note may already carry
    // the new one. The message is therefore the opposite of this value: a note that was pinned is
    // reported as unpinned.
    const bool wasPinned = shownNote()->isPinned;
    auto toggling = deps_.controller->togglePin();
    const bool ok = co_await toggling;
    if (!alive) co_return;
    if (ok)
        say(wasPinned ? l10n().noteUnpinned() : l10n().notePinned());
    else
        sayError(l10n().errorSaving(QString()));
}

void NoteDetailPageController::toggleArchive() { toggleArchiveAsync(); }

QCoro::Task<void> NoteDetailPageController::toggleArchiveAsync() {
    const LifeToken alive = guard_.token();
    if (!hasNote()) co_return;
    // Unlike wasPinned in togglePinAsync, this holds the state the note will have after the
    // toggle. It selects the message and also decides whether the page closes: archiving closes
    // it, unarchiving leaves it open.
    const bool archived = !shownNote()->isArchived;
    auto toggling = deps_.controller->toggleArchive();
    const bool ok = co_await toggling;
    if (!alive) co_return;
    if (!ok) {
        sayError(l10n().errorSaving(QString()));
        co_return;
    }
    say(archived ? l10n().noteArchived() : l10n().noteUnarchived());
    if (archived && mounted_) emit closeRequested(false);
}

void NoteDetailPageController::openMoveSheet() { openMoveSheetAsync(); }

QCoro::Task<void> NoteDetailPageController::openMoveSheetAsync() {
    if (!hasNote() || !deps_.projects || !mounted_) co_return;
    MoveToProjectSheetController::Dependencies sheet;
    sheet.projects = deps_.projects;
    sheet.scratchpadName = l10n().scratchpadProjectName();
    sheet.callsName = l10n().callsProjectName();
    // The session has this controller as its parent, so it is destroyed with it at the latest. The
    // connection is made before the signal below hands the session out, so that no choice can
    // arrive while nobody listens.
    auto* session = new MoveToProjectSheetController(std::move(sheet), shownNote()->projectId, std::nullopt, this);
    connect(session, &MoveToProjectSheetController::chosen, this, &NoteDetailPageController::moveTo);
    emit moveSheetRequested(session);
    co_return;
}

void NoteDetailPageController::moveTo(const QString& target) { moveToAsync(target); }

// The target is taken by value so that the coroutine frame owns its copy. A reference passed on
// from moveTo could dangle once the first wait has returned control to the caller.
QCoro::Task<void> NoteDetailPageController::moveToAsync(QString target) {
    const LifeToken alive = guard_.token();
    if (!hasNote() || target.isEmpty()) co_return;
    // The inbox is no stored project: its pseudo id is turned into "no project". A note without a
    // project that is moved to the inbox then compares nullopt with nullopt below, counts as
    // already there, and nothing happens.
    const std::optional<QString> projectId =
        target == PseudoViewIds::inbox ? std::nullopt : std::optional<QString>(target);
    if (projectId == shownNote()->projectId) co_return;
    const LockedMoveTarget::Opener opener = [this] { return unlockWithDialog(); };
    auto opening = LockedMoveTarget::open(deps_.projects, deps_.vault, projectId, opener);
    const bool open = co_await opening;
    // The wait for an unlock can be long, so the note is checked again as well as the token. Only
    // after this point is the move itself started; a target that stayed locked leaves the note
    // where it is.
    if (!alive || !hasNote()) co_return;
    if (!open) {
        say(l10n().moveCancelledLocked());
        co_return;
    }
    auto moving = deps_.controller->moveToProject(projectId);
    const bool ok = co_await moving;
    if (!alive) co_return;
    if (ok)
        say(l10n().noteMoved());
    else
        sayError(l10n().errorSaving(QString()));
}

// Serves as the opener for a move into a locked project. Without an unlock function there is
// nothing to check a password against, so the answer is no. Every outcome of the prompt other than
// opened also counts as no, which moveToAsync reports as a cancelled move.
QCoro::Task<bool> NoteDetailPageController::unlockWithDialog() {
    if (!deps_.unlockVault) co_return false;
    const VaultPasswordPrompt::Check check = deps_.unlockVault;
    const VaultPasswordPrompt::Unlock unlocked = co_await prompt_->unlock(check);
    co_return unlocked == VaultPasswordPrompt::Unlock::opened;
}

void NoteDetailPageController::restore() { restoreAsync(); }

QCoro::Task<void> NoteDetailPageController::restoreAsync() {
    const LifeToken alive = guard_.token();
    auto restoring = deps_.controller->restoreFromTrash();
    const bool restored = co_await restoring;
    if (!alive || !restored) co_return;
    say(l10n().restoredFromTrash());
    // A restored note no longer belongs to the trash view it was opened from, so the page closes
    // after the message has been given.
    if (mounted_) emit closeRequested(false);
}

void NoteDetailPageController::deleteNote() { deleteNoteAsync(); }

QCoro::Task<void> NoteDetailPageController::deleteNoteAsync() {
    const LifeToken alive = guard_.token();
    if (!hasNote()) co_return;
    // A note already in the trash is not deleted here. The signal asks for a confirmation, and the
    // work goes on in confirmPermanentDelete. The first move to the trash needs no question
    // because it can be undone with restore.
    if (shownNote()->trashedAt) {
        emit confirmPermanentDeleteRequested();
        co_return;
    }
    auto trashing = deps_.controller->moveToTrash();
    const bool ok = co_await trashing;
    if (!alive) co_return;
    if (!ok) {
        // Nothing moved: the page stays, so the user can try again.
        sayError(l10n().errorSaving(QString()));
        co_return;
    }
    say(l10n().movedToTrash());
    if (mounted_) emit closeRequested(false);
}

void NoteDetailPageController::confirmPermanentDelete() { confirmPermanentDeleteAsync(); }

QCoro::Task<void> NoteDetailPageController::confirmPermanentDeleteAsync() {
    const LifeToken alive = guard_.token();
    auto deleting = deps_.controller->permanentlyDelete();
    const bool ok = co_await deleting;
    if (!alive) co_return;
    if (!ok) {
        sayError(l10n().errorSaving(QString()));
        co_return;
    }
    if (mounted_) emit closeRequested(false);
}

// Only asks for the confirmation; the file is removed in confirmDeleteAudioAsync once the user has
// agreed.
void NoteDetailPageController::deleteAudio() { emit confirmDeleteAudioRequested(); }

void NoteDetailPageController::confirmDeleteAudio() { confirmDeleteAudioAsync(); }

QCoro::Task<void> NoteDetailPageController::confirmDeleteAudioAsync() {
    const LifeToken alive = guard_.token();
    const auto note = shownNote();
    try {
        if (note && note->hasAudio()) {
            // The player is stopped and waited for before the file is removed, since it may hold
            // the recording open, and some platforms, such as Windows, refuse to delete an open
            // file.
            if (deps_.player) {
                auto stopping = deps_.player->stop();
                co_await stopping;
                if (!alive) co_return;
            }
            if (!alive) co_return;
            QFile file(*note->audioPath);
            // A file that is already missing counts as deleted. A failed removal is thrown so that
            // it reaches the same handler as a failing player stop, and neither the success
            // message nor changed() follows.
            if (file.exists() && !file.remove()) throw FileSystemException(file.errorString());
        }
    } catch (...) {
        if (alive) sayError(l10n().error(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Deleting the recording"))));
        co_return;
    }
    if (!alive || !mounted_) co_return;
    say(l10n().audioDeleted());
    emit changed();
}

void NoteDetailPageController::setKeepAudio(bool keep) { deps_.controller->setKeepAudioForever(keep); }

void NoteDetailPageController::share() { shareAsync(); }

QCoro::Task<void> NoteDetailPageController::shareAsync() {
    const auto note = shownNote();
    if (!note) co_return;
    const LifeToken alive = guard_.token();
    try {
        auto reading = deps_.settings->getExportContentType();
        const QString type = co_await reading;
        if (!alive) co_return;
        // The returned list names the files that were saved. If it is empty, the clipboard message
        // appears only when text was what this content type shares; otherwise nothing is said.
        auto sharing = ShareUtils::shareNote(*note, type);
        const QStringList saved = co_await sharing;
        if (!alive) co_return;
        // A note without text shares its recording, which is named where it was saved.
        if (!saved.isEmpty()) say(l10n().fileSavedTo(saved.join(QStringLiteral(", "))));
        else if (ShareUtils::sharesText(*note, type)) say(l10n().copiedToClipboard());
    } catch (const ShareException& e) {
        // This handler must stay ahead of the catch-all, because a ShareException brings its own
        // translated text, while other failures go through loggedErrorText.
        if (alive) sayError(e.text(l10n()));
    } catch (...) {
        if (alive) sayError(l10n().errorSharing(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Sharing"))));
    }
}

void NoteDetailPageController::exportAs(const QString& extension) { exportAsAsync(extension); }

QCoro::Task<void> NoteDetailPageController::exportAsAsync(QString extension) {
    const auto note = shownNote();
    if (!note || !deps_.work || !deps_.work->exporter()) co_return;
    const LifeToken alive = guard_.token();
    // The pointer is kept in the coroutine frame because deps_ belongs to the page, which may be
    // gone after the waits below, while the export still runs on to its end.
    NoteModelWork* work = deps_.work;
    // A note that is stored encrypted lies in a locked project: its file must not stay.
    auto reading = deps_.notes->getNoteById(note->id);
    bool locked = false;
    try {
        // The stored note is examined, not the shown one, as the encryption is a property of what
        // lies in the database. A note that is no longer found there counts as not locked.
        const std::optional<VoiceNote> stored = co_await reading;
        locked = stored && isNoteEncrypted(*stored);
    } catch (...) {
        // If the read fails, it is unknown whether the note is encrypted, so the stricter case is
        // assumed and the exported file is treated like one from a locked project.
        locked = true;
    }
    auto exporting = work->exportAsFile(*note, extension, locked);
    const std::optional<NoteModelWork::Told> told = co_await exporting;
    // No token test stands here because the token itself is handed to report, together with the
    // page pointer. An empty result means there is nothing to tell.
    if (told) report(alive, this, work, *told);
}

void NoteDetailPageController::exportToDocs() {
    const auto note = shownNote();
    if (!note || !deps_.work || !deps_.work->exporter()) return;
    try {
        // This call runs without suspending, so no life token is needed. Any outcome other than
        // opened is shown as a browser that could not be opened.
        if (deps_.work->exporter()->exportToDocs(*note, l10n()) == NoteExporter::DocsOutcome::opened)
            say(l10n().contentCopiedPasteInDocs());
        else
            sayError(l10n().cannotOpenBrowser());
    } catch (...) {
        sayError(l10n().error(loggedErrorText(l10n(), std::current_exception(), QStringLiteral("[NoteDetail] Export to documents"))));
    }
}

}  // namespace quillora
