#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/notes/models/voice_note.h"

namespace quillora {

class AppStorageDirectoryResolver;
class NotesRepository;
class SettingsService;
class TagsRepository;
class TasksRepository;

// Joins notes the user selected into one new note without a language model: texts in
// order of recording, tags united, tasks moved over, recordings dropped or kept as one
// file. The source notes are deleted only once the new note, its tags and its tasks are
// in place; every refusal happens before anything is written to the store.
class NoteMergeService {
public:
    // Joins the recordings, in order, into the output path; nothing when the join failed.
    using AudioJoiner = std::function<QCoro::Task<std::optional<QString>>(QStringList inputs, QString outputPath)>;
    using MillisecondClock = std::function<qint64()>;

    // Without a joiner the runner's audio converter joins the recordings.
    NoteMergeService(NotesRepository& notes, SettingsService& settings, TagsRepository& tags, TasksRepository& tasks,
                     const AppStorageDirectoryResolver& storage, AudioJoiner joinAudio = {},
                     MillisecondClock clock = {});

    // The new note; the only note unchanged when one is given or left. Throws
    // MergeException, or the failure of the store step that broke off.
    QCoro::Task<VoiceNote> mergeNotes(QList<VoiceNote> notes);

private:
    // The path of the kept recording, or the empty text when no note has one.
    QCoro::Task<QString> _mergeAudio(QList<VoiceNote> notes);
    QCoro::Task<QString> _copyAudio(QString source, QString target);

    NotesRepository& _notes;
    SettingsService& _settings;
    const AppStorageDirectoryResolver& _storage;
    AudioJoiner _joinAudio;
    MillisecondClock _clock;
};

}  // namespace quillora
