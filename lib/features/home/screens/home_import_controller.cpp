/*
 * Turns audio files and typed text into stored notes, and reports progress and results through
 * signals and snackbars. Picked and shared files meet in one loop that copies, measures, saves
 * and, if wanted, queues them one after the other; text takes a shorter path to the same store.
 * Both paths settle the project first, which may ask for the vault, and end by reloading the home
 * list. Because these coroutines can outlast the controller, they hold a life token and their own
 * copy of the dependencies, and check the token before touching members again.
 */
#include "features/home/screens/home_import_controller.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "core/services/audio/audio_file_duration.h"
#include "core/services/audio/audio_import_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/home/screens/home_controller.h"
#include "core/services/notes/notes_repository.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {
// Read once per batch, so that its files are all queued with the same settings; the defaults mean
// that nothing is queued.
struct AutoTranscribe {
    bool enabled = false;
    QString language;
    bool diarize = false;
};
}  // namespace

HomeImportController::HomeImportController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies)) {
    // The import paths call the clock without checking it, so an empty one is replaced here.
    if (!deps_.clock) deps_.clock = [] { return QDateTime::currentDateTime(); };
}

// A coroutine that resumes after this finds its token false and leaves the members alone.
HomeImportController::~HomeImportController() { guard_.end(); }

void HomeImportController::say(const QString& text, bool error) {
    deps_.snackbars->show({text, error ? QStringLiteral("error") : QStringLiteral("info"), messageMs, {}, {}, {}});
}

// The gate is awaited first because the answer depends on the vault: a locked project is given
// only while the vault is open, otherwise none, which means the inbox. Pointers and the text
// function are copied into locals, so nothing after the wait reads a member.
QCoro::Task<std::optional<QString>> HomeImportController::projectForNewNotes() {
    HomeController* home = deps_.home;
    SnackbarQueue* snackbars = deps_.snackbars;
    const std::function<const L10n&()> texts = deps_.texts;
    // Named: g++ 12 destroys a temporary coroutine argument of this kind twice.
    const std::function<void()> diverted = [snackbars, texts] {
        snackbars->show({texts().vaultLockedNewNotesToInbox(), QStringLiteral("info"), messageMs, {}, {}, {}});
    };
    co_await LockedProjectGate::beforeNewNote(*home, deps_.openVault, diverted);
    co_return home->projectIdForNewNote();
}

// Starts the import and drops its task: the coroutine runs on without the caller waiting for it.
void HomeImportController::importAudio() { importAudioFiles(); }

// None means that nothing was attempted: an import was already running, there was no import
// service, or the dialog gave no files. Counts come back only once a batch was handed on.
QCoro::Task<std::optional<HomeImportController::Counts>> HomeImportController::importAudioFiles() {
    if (isImporting_ || !deps_.audioImport) co_return std::nullopt;
    const LifeToken alive = guard_.token();
    const std::optional<QStringList> files = co_await deps_.audioImport->pickAudioFiles();
    if (!alive || !files || files->isEmpty()) co_return std::nullopt;
    co_return co_await importFiles(*files, true, QStringLiteral("[IMPORT] "));
}

void HomeImportController::handleSharedFiles(const QStringList& files) { importSharedFiles(files); }

QCoro::Task<HomeImportController::Counts> HomeImportController::importSharedFiles(QStringList files) {
    if (files.isEmpty()) co_return Counts{};
    // Shared files skip the extension check, so one of an unlisted type is tried like the others
    // and fails only if a step up to saving throws.
    co_return co_await importFiles(files, false, QStringLiteral("[SHARE] "));
}

QCoro::Task<HomeImportController::Counts> HomeImportController::importFiles(QStringList files, bool checkExtension,
                                                                           QString logTag) {
    const LifeToken alive = guard_.token();
    // Every dependency is taken now: the page may go while the files are copied.
    const Dependencies deps = deps_;
    // The vault question comes before the busy flag and the progress signal, so the progress
    // dialog is not yet up while it is asked, and the return below has nothing to undo.
    const std::optional<QString> projectId = co_await projectForNewNotes();
    if (!alive) co_return Counts{};
    isImporting_ = true;
    emit importingChanged();
    emit progressStarted(deps.texts().importingAudio(static_cast<int>(files.size())));

    AutoTranscribe transcribe;
    // Each later setting is read only while the earlier ones allow transcription. A read that
    // throws switches it off for the whole batch, but the files are still imported.
    try {
        // Without an engine an import would only be queued to come back empty.
        bool enabled = co_await deps.settings->getAutoTranscribeImports();
        if (enabled) enabled = co_await deps.settings->hasRequiredApiKeys();
        if (enabled) {
            const TranscriptionProvider provider = co_await deps.settings->getTranscriptionProvider();
            enabled = provider != TranscriptionProvider::none;
        }
        if (enabled) {
            transcribe.enabled = true;
            transcribe.language = co_await deps.settings->getDefaultLanguage();
            if (transcribe.language.isEmpty()) transcribe.language = QStringLiteral("auto");
            transcribe.diarize = co_await deps.settings->getDiarizeImports();
        }
    } catch (...) {
        Logger::print(logTag + QStringLiteral("Reading the transcription settings failed: ") +
                      exceptionText(std::current_exception()));
        // The throw may come after the flag was set, for instance while the language is read, so
        // it is cleared again.
        transcribe.enabled = false;
    }

    Counts counts;
    for (const QString& file : files) {
        // Lowered before the lookup, so "Talk.MP3" is looked up as "mp3". A file refused here is
        // counted as failed without being copied.
        const QString extension = QFileInfo(file).suffix().toLower();
        if (checkExtension && !AudioImportService::audioExtensions().contains(extension)) {
            ++counts.failed;
            continue;
        }
        // Declared outside the try so that the handler can see how far the file got: a path still
        // empty means there is no copy to remove.
        QString copy;
        VoiceNote note;
        try {
            copy = co_await deps.audioImport->copyToAppDirectory(file);
            note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            note.title = AudioImportService::getFileNameWithoutExtension(file, deps.texts());
            note.audioPath = copy;
            // The card and the player show the recording's own length from the start.
            auto measuring = AudioFileDuration::read(copy);
            const std::optional<std::chrono::milliseconds> length = co_await std::move(measuring);
            // When no length comes back the note is stored with zero; that alone does not fail the
            // import.
            note.duration = length.value_or(std::chrono::milliseconds(0));
            note.createdAt = deps.clock();
            note.syncStatus = QStringLiteral("local_only");
            note.projectId = projectId;
            co_await deps.notes->saveNote(note);
        } catch (...) {
            Logger::print(logTag + QStringLiteral("Import failed: ") + exceptionText(std::current_exception()));
            // A copy whose note was never stored would be an orphan in the recordings folder.
            if (!copy.isEmpty()) QFile::remove(copy);
            ++counts.failed;
            continue;
        }
        // Counted as soon as the note is stored, so a queueing failure below does not make the
        // file a failed one. Of three files, one refused by its extension and one that cannot be
        // queued, the counts are 2 imported and 1 failed.
        ++counts.imported;
        if (!transcribe.enabled) continue;
        try {
            TranscriptionQueue::NoteToTranscribe job;
            job.id = note.id;
            job.audioPath = note.audioPath;
            TranscriptionQueue::EnqueueOptions options;
            options.language = transcribe.language;
            options.forceDiarize = transcribe.diarize;
            co_await deps.queue->enqueue(job, options);
        } catch (...) {
            // The note is stored; it can still be transcribed from its page.
            Logger::print(logTag + QStringLiteral("Queueing the import failed: ") +
                          exceptionText(std::current_exception()));
        }
    }

    // A page closed during the import took its list with it.
    if (!alive) co_return counts;
    // The flag changes before its signal, since listeners read the property when the signal
    // arrives. Progress ends before the reload, so the dialog does not wait for the list.
    isImporting_ = false;
    emit importingChanged();
    emit progressEnded();
    co_await deps.home->loadNotes();
    if (!alive) co_return counts;
    // A single failure is enough for the error style: 4 imported and 1 failed are shown together
    // as an error.
    if (counts.failed == 0)
        say(deps.texts().importedNotes(counts.imported), false);
    else
        say(deps.texts().importComplete(counts.imported, counts.failed), true);
    co_return counts;
}

void HomeImportController::requestTextImport() { emit textImportRequested(QString(), QString()); }

void HomeImportController::importText(const QString& text) { saveTextNote(text); }

// Answers whether the note was stored. Blank text gives false without a message, while a
// controller that goes after the save still gives true.
QCoro::Task<bool> HomeImportController::saveTextNote(QString text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) co_return false;
    const LifeToken alive = guard_.token();
    const Dependencies deps = deps_;
    VoiceNote note;
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.transcript = trimmed;
    note.duration = std::chrono::seconds(0);
    // Taken before the vault question, so the time spent answering it does not shift the note's
    // date.
    note.createdAt = deps.clock();
    note.isTranscribed = true;
    note.syncStatus = QStringLiteral("local_only");
    note.transcriptionProvider = QString::fromLatin1(kTextNoteProvider);
    note.projectId = co_await projectForNewNotes();
    if (!alive) co_return false;
    try {
        co_await deps.notes->saveNote(note);
    } catch (...) {
        Logger::print(QStringLiteral("[IMPORT] Saving the text failed: ") + exceptionText(std::current_exception()));
        // The dialog comes back with what was typed, so nothing is lost.
        if (alive) emit textImportRequested(text, deps.texts().errorSaving(shownErrorText(deps.texts(), std::current_exception())));
        co_return false;
    }
    if (!alive) co_return true;
    co_await deps.home->loadNotes();
    if (alive) say(deps.texts().importedNotes(1), false);
    co_return true;
}

}  // namespace quillora
