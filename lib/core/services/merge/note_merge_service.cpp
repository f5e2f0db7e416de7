#include "core/services/merge/note_merge_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

#include "core/services/audio/audio_converter_service.h"
#include "core/services/merge/merge_exception.h"
#include "core/services/security/vault_cipher.h"
#include "core/services/settings/settings_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "core/services/notes/notes_repository.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("MERGE"));

// The non-empty values of one text field, trimmed, joined in the notes' order.
std::optional<QString> joinField(const QList<VoiceNote>& notes, std::optional<QString> VoiceNote::*field,
                                 const QString& separator) {
    QStringList pieces;
    bool sealed = false;
    for (const VoiceNote& note : notes) {
        const std::optional<QString>& value = note.*field;
        if (!value || value->isEmpty()) continue;
        sealed = sealed || VaultCipher::isEncrypted(value);
        pieces.append(value->trimmed());
    }
    if (pieces.isEmpty()) return std::nullopt;
    // Texts of a locked project are stored sealed; joined together, or with plain
    // text, they could never be opened again, and the sources would be gone.
    if (sealed && pieces.size() > 1)
        throw MergeException(MergeFailure::lockedProject);
    return pieces.join(separator);
}

// The first value of the field among the notes, oldest first.
std::optional<QString> firstPresent(const QList<VoiceNote>& notes, std::optional<QString> VoiceNote::*field) {
    for (const VoiceNote& note : notes)
        if (note.*field) return note.*field;
    return std::nullopt;
}

std::optional<QString> commonProject(const QList<VoiceNote>& notes) {
    const std::optional<QString>& first = notes.first().projectId;
    for (const VoiceNote& note : notes)
        if (note.projectId != first) return notes.first().projectId;
    return first;
}

}  // namespace

// Tags and tasks move in the store's own merge step, inside its transaction; the two
// repositories stay in the signature for the container that wires the service.
NoteMergeService::NoteMergeService(NotesRepository& notes, SettingsService& settings, TagsRepository&,
                                   TasksRepository&, const AppStorageDirectoryResolver& storage,
                                   AudioJoiner joinAudio, MillisecondClock clock)
    : _notes(notes),
      _settings(settings),
      _storage(storage),
      _joinAudio(joinAudio ? std::move(joinAudio) : AudioJoiner(&AudioConverterService::mergeAudioFiles)),
      _clock(clock ? std::move(clock) : MillisecondClock([] { return QDateTime::currentMSecsSinceEpoch(); })) {}

QCoro::Task<VoiceNote> NoteMergeService::mergeNotes(QList<VoiceNote> notes) {
    if (notes.isEmpty()) throw MergeException(MergeFailure::noNotes);
    if (notes.size() == 1) co_return notes.first();

    // The caller's list may be stale: merge the notes as the store holds them now.
    QList<VoiceNote> fresh;
    for (const VoiceNote& given : notes) {
        auto read = _notes.getNoteById(given.id);
        std::optional<VoiceNote> note = co_await read;
        if (!note) {
            kLog.debug(QString::fromUtf8(" Poznámka ") + given.id + QString::fromUtf8(" už neexistuje, preskakujem"));
            continue;
        }
        fresh.append(*note);
    }
    if (fresh.isEmpty())
        throw MergeException(MergeFailure::allDeleted);
    if (fresh.size() == 1) co_return fresh.first();

    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const VoiceNote& a, const VoiceNote& b) { return a.createdAt < b.createdAt; });
    kLog.debug(QString::fromUtf8(" Zlučujem %1 poznámok (načítané čerstvé dáta z DB)").arg(fresh.size()));

    const std::optional<QString> transcript = joinField(fresh, &VoiceNote::transcript, QStringLiteral("\n\n"));
    const std::optional<QString> summary = joinField(fresh, &VoiceNote::summary, QStringLiteral("\n\n---\n\n"));

    QString audioPath;
    auto readDropAudio = _settings.getDeleteAudioOnMerge();
    const bool dropAudio = co_await readDropAudio;
    if (dropAudio) {
        kLog.debug(QString::fromUtf8(" Nastavenie: mazať audio pri zlúčení"));
    } else {
        auto join = _mergeAudio(fresh);
        audioPath = co_await join;
    }

    std::chrono::milliseconds duration{0};
    for (const VoiceNote& note : fresh) duration += note.duration;

    const VoiceNote& oldest = fresh.first();
    VoiceNote merged;
    merged.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    merged.title = oldest.title;
    merged.transcript = transcript;
    merged.audioPath = audioPath;
    merged.duration = duration;
    merged.createdAt = oldest.createdAt;
    merged.isTranscribed = transcript && !transcript->isEmpty();
    merged.transcriptionProvider = firstPresent(fresh, &VoiceNote::transcriptionProvider);
    merged.transcriptionLanguage = firstPresent(fresh, &VoiceNote::transcriptionLanguage);
    merged.summary = summary;
    merged.projectId = commonProject(fresh);

    // The new note, its tags and tasks, and the end of the sources are one step: a failure
    // part-way leaves the sources as they were, never beside a half-made merge.
    try {
        auto save = _notes.saveMergedNote(merged, fresh);
        const auto [tags, tasks] = co_await save;
        if (tags > 0) kLog.debug(QString::fromUtf8(" Prenesených %1 tagov na zlúčenú poznámku").arg(tags));
        if (tasks > 0) kLog.debug(QString::fromUtf8(" Prenesených %1 úloh na zlúčenú poznámku").arg(tasks));
    } catch (...) {
        // Nothing refers to the kept recording: leave no stray file behind.
        if (!audioPath.isEmpty()) QFile::remove(audioPath);
        throw;
    }
    kLog.debug(QString::fromUtf8(" Zlúčenie dokončené: ") + merged.id);
    co_return merged;
}

QCoro::Task<QString> NoteMergeService::_mergeAudio(QList<VoiceNote> notes) {
    auto directory = _storage.audioDirectory();
    const QString folder = co_await directory;
    const QString target = QDir(folder).filePath(QStringLiteral("merged_%1.m4a").arg(_clock()));

    QStringList files;
    for (const VoiceNote& note : notes) {
        if (!note.hasAudio()) continue;
        auto lookup = _storage.resolveExistingAudio(*note.audioPath);
        const ExistingAudioResolution found = co_await lookup;
        if (found.status != ExistingAudioStatus::found || found.file.isEmpty())
            throw MergeException(MergeFailure::audioNotFound, note.id);
        files.append(found.file);
    }
    if (files.isEmpty()) co_return QString();
    if (files.size() == 1) {
        kLog.debug(QString::fromUtf8(" Len 1 audio súbor, kopírujem na nové miesto"));
        auto copy = _copyAudio(files.first(), target);
        co_return co_await copy;
    }
    kLog.debug(QString::fromUtf8(" Zlučujem %1 audio súborov natívne").arg(files.size()));
    // A join that broke off may have left part of a file that nothing refers to; a file
    // of that name from before is another merge's and stays.
    const bool taken = QFileInfo::exists(target);
    auto leftover = qScopeGuard([&] {
        if (!taken) QFile::remove(target);
    });
    auto join = _joinAudio(files, target);
    const std::optional<QString> joined = co_await join;
    if (!joined || joined->isEmpty()) throw MergeException(MergeFailure::audioJoinFailed);
    leftover.dismiss();
    kLog.debug(QString::fromUtf8(" Audio úspešne zlúčené: ") + *joined);
    co_return *joined;
}

QCoro::Task<QString> NoteMergeService::_copyAudio(QString source, QString target) {
    // A long recording takes a while to copy: off the UI loop.
    QFuture<QString> copying = QtConcurrent::run([source, target]() -> QString {
        QFile file(source);
        if (file.copy(target)) return QString();
        return file.errorString().isEmpty() ? QStringLiteral("copy failed") : file.errorString();
    });
    const QString error = co_await copying;
    if (!error.isEmpty()) {
        kLog.debug(QString::fromUtf8(" Kopírovanie zlyhalo: ") + error);
        throw MergeException(MergeFailure::audioCopyFailed);
    }
    co_return target;
}

}  // namespace quillora
