#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// What the clean-ups read of a note row.
struct CleanupNote {
    QString id;
    QString audioPath;
    bool isPinned = false;
    bool keepAudioForever = false;
    bool isArchived = false;
    std::optional<QDateTime> trashedAt;
    QDateTime createdAt;
};

// The store's queries the clean-ups use.
class CleanupStore {
public:
    virtual ~CleanupStore() = default;
    virtual QCoro::Task<QList<CleanupNote>> getTrashedNotes() = 0;
    // With its tag links and tasks, leaving a tombstone for sync.
    virtual QCoro::Task<void> permanentlyDeleteNote(QString noteId) = 0;
    // Every trashed note with its links and tasks; answers how many went.
    virtual QCoro::Task<int> emptyTrash() = 0;
    // Neither archived nor trashed.
    virtual QCoro::Task<QList<CleanupNote>> getNotesByProject(QString projectId) = 0;
    virtual QCoro::Task<bool> projectExists(QString projectId) = 0;
    // Records the trash time and the project it came from.
    virtual QCoro::Task<void> moveNoteToTrash(QString noteId) = 0;
};

}  // namespace quillora
