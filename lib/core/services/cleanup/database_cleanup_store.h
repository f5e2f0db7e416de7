/*
 * Adapts AppDatabase to CleanupStore, so a clean-up service can work through that interface alone.
 */
#pragma once

#include "core/services/cleanup/cleanup_store.h"

namespace quillora {

class AppDatabase;

// The clean-ups' queries on the application's database.
class DatabaseCleanupStore : public CleanupStore {
public:
    explicit DatabaseCleanupStore(AppDatabase& database) : database_(database) {}

    QCoro::Task<QList<CleanupNote>> getTrashedNotes() override;
    QCoro::Task<void> permanentlyDeleteNote(QString noteId) override;
    QCoro::Task<int> emptyTrash() override;
    QCoro::Task<QList<CleanupNote>> getNotesByProject(QString projectId) override;
    QCoro::Task<bool> projectExists(QString projectId) override;
    QCoro::Task<void> moveNoteToTrash(QString noteId) override;

private:
    // Held by reference and not owned: the database must outlive this store and every task it has
    // started.
    AppDatabase& database_;
};

}  // namespace quillora
