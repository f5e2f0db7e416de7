#include "core/services/merge/note_merge_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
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
#include "features/notes/services/notes_repository.h"
#include "features/notes/services/tags_repository.h"
#include "features/notes/services/tasks_repository.h"

namespace quillora {

namespace {

const Logger kLog(QStringLiteral("MERGE"));

QString failureText(const std::exception& e) { return QString::fromUtf8(e.what()); }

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
        throw MergeException(QString::fromUtf8("Poznámky zo zamknutého projektu sa nedajú zlúčiť"));
    return pieces.join(separator);
}

// The first value of the field among the notes, oldest first.
std::optional<QString> firstPresent(const QList<VoiceNote>& notes, std::optional<QString> VoiceNote::*field) {
    for (const VoiceNote& note : notes)
        if (note.*field) return note.*field;
    return std::nullopt;
}

std::optional<QString> commonProject(const QList<VoiceNote>& notes) {
    const std::optional<QString> first = notes.first().projectId;
    for (const VoiceNote& note : notes)
        if (note.projectId != first) return notes.first().projectId;
    return first;
}

}  // namespace

NoteMergeService::NoteMergeService(NotesRepository& notes, SettingsService& settings, TagsRepository& tags,
                                   TasksRepository& tasks, const AppStorageDirectoryResolver& storage,
                                   AudioJoiner joinAudio, MillisecondClock clock)
    : _notes(notes),
      _settings(settings),
      _tags(tags),
      _tasks(tasks),
      _storage(storage),
      _joinAudio(joinAudio ? std::move(joinAudio) : AudioJoiner(&AudioConverterService::mergeAudioFiles)),
      _clock(clock ? std::move(clock) : MillisecondClock([] { return QDateTime::currentMSecsSinceEpoch(); })) {}

QCoro::Task<VoiceNote> NoteMergeService::mergeNotes(QList<VoiceNote> notes) {
    if (notes.isEmpty()) throw MergeException(QString::fromUtf8("Žiadne poznámky na zlúčenie"));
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
        throw MergeException(QString::fromUtf8("Žiadne poznámky na zlúčenie - všetky boli medzitým vymazané"));
    if (fresh.size() == 1) co_return fresh.first();

    std::stable_sort(fresh.begin(), fresh.end(),
                     [](const VoiceNote& a, const VoiceNote& b) { return a.createdAt < b.createdAt; });
    kLog.debug(QString::fromUtf8(" Zlučujem %1 poznámok (načítané čerstvé dáta z DB)").arg(fresh.size()));

    const std::optional<QString> transcript = joinField(fresh, &VoiceNote::transcript, QStringLiteral("\n\n"));
    const std::optional<QString> summary = joinField(fresh, &VoiceNote::summary, QStringLiteral("\n\n---\n\n"));

    QString audioPath;
    auto readDropAudio = _settings.getDeleteAudioOnMerge();
    if (co_await readDropAudio) {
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

    try {
        auto save = _notes.saveNote(merged);
        co_await save;
    } catch (...) {
        // Nothing refers to the kept recording yet: leave no stray file behind.
        if (!audioPath.isEmpty()) QFile::remove(audioPath);
        throw;
    }

    auto tags = _moveTags(fresh, merged.id);
    co_await tags;
    auto tasks = _moveTasks(fresh, merged.id);
    co_await tasks;

    for (const VoiceNote& note : fresh) {
        auto remove = _notes.deleteNote(note.id);
        co_await remove;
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
            throw MergeException(QString::fromUtf8("Audio poznámky ") + note.id +
                                 QString::fromUtf8(" sa nedá bezpečne nájsť"));
        files.append(found.file);
    }
    if (files.isEmpty()) co_return QString();
    if (files.size() == 1) {
        kLog.debug(QString::fromUtf8(" Len 1 audio súbor, kopírujem na nové miesto"));
        auto copy = _copyAudio(files.first(), target);
        co_return co_await copy;
    }
    kLog.debug(QString::fromUtf8(" Zlučujem %1 audio súborov natívne").arg(files.size()));
    auto join = _joinAudio(files, target);
    const std::optional<QString> joined = co_await join;
    if (!joined || joined->isEmpty())
        throw MergeException(QString::fromUtf8("Audio súbory sa nepodarilo bezpečne zlúčiť"));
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
        throw MergeException(QString::fromUtf8("Audio sa nepodarilo bezpečne skopírovať"));
    }
    co_return target;
}

QCoro::Task<void> NoteMergeService::_moveTags(QList<VoiceNote> notes, QString targetId) {
    QSet<QString> linked;
    for (const VoiceNote& note : notes) {
        try {
            auto read = _tags.getTagsForNote(note.id);
            const QList<TagModel> tags = co_await read;
            for (const TagModel& tag : tags) {
                if (linked.contains(tag.id)) continue;
                auto link = _tags.addTagToNote(targetId, tag.id);
                co_await link;
                linked.insert(tag.id);
            }
        } catch (const std::exception& e) {
            kLog.debug(QString::fromUtf8(" Chyba pri prenose tagov z ") + note.id + QStringLiteral(": ") + failureText(e));
        }
    }
    if (!linked.isEmpty()) kLog.debug(QString::fromUtf8(" Prenesených %1 tagov na zlúčenú poznámku").arg(linked.size()));
}

QCoro::Task<void> NoteMergeService::_moveTasks(QList<VoiceNote> notes, QString targetId) {
    int moved = 0;
    for (const VoiceNote& note : notes) {
        try {
            auto read = _tasks.getTaskForNote(note.id);
            const std::optional<Task> task = co_await read;
            if (!task) continue;
            auto move = _tasks.moveTaskToNote(task->id, targetId);
            co_await move;
            ++moved;
        } catch (const std::exception& e) {
            kLog.debug(QString::fromUtf8(" Chyba pri prenose úlohy z ") + note.id + QStringLiteral(": ") + failureText(e));
        }
    }
    if (moved > 0) kLog.debug(QString::fromUtf8(" Prenesených %1 úloh na zlúčenú poznámku").arg(moved));
}

}  // namespace quillora
