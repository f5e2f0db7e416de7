// The container's wiring of the merge and the interpreter's pipeline.
#include <gtest/gtest.h>

#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/merge/note_merge_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/translation/translation_pipeline_service.h"
#include "core/services/notes/notes_repository.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// Resolves the services from the container instead of building them by hand, then runs a real
// merge to show that they share one database.
TEST(MergeAndTranslationProviders, TheContainersServicesWorkOverItsStore) {
    TestDatabase database;
    ProviderContainer container;
    // The database lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // override comes before the first read, because services built earlier could hold another
    // database.
    container.overrideWithValue(appDatabaseProvider,
                                std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
    TaskWaiter::wait(container.read(settingsServiceProvider).initWithDatabase(database.db()));
    NotesRepository& notes = container.read(notesRepositoryProvider);
    QList<VoiceNote> given;
    // The later note is given first, so the expected "early\n\nlate" appears only if the merge
    // sorts by creation time.
    for (const QString id : {"late", "early"}) {
        VoiceNote note;
        note.id = id;
        note.transcript = id;
        note.createdAt = QDateTime(QDate(2026, 2, 1), id == "early" ? QTime(8, 0) : QTime(9, 0));
        TaskWaiter::wait(notes.saveNote(note));
        given.append(note);
    }

    NoteMergeService& merge = container.read(noteMergeServiceProvider);
    // Two reads must give the same object: the container keeps one instance.
    EXPECT_EQ(&merge, &container.read(noteMergeServiceProvider));
    const VoiceNote merged = TaskWaiter::wait(merge.mergeNotes(given));

    EXPECT_EQ(merged.transcript, QString("early\n\nlate"));
    // Two sources went in and one note remains, so the merge wrote to the store these repositories
    // read.
    EXPECT_EQ(TaskWaiter::wait(notes.getAllNotes()).size(), 1);
    EXPECT_TRUE(container.creationOrder().contains("tagsRepositoryProvider"));
    EXPECT_TRUE(container.creationOrder().contains("tasksRepositoryProvider"));

    TranslationPipelineService& pipeline = container.read(translationPipelineServiceProvider);
    EXPECT_EQ(&pipeline, &container.read(translationPipelineServiceProvider));
    // Reading the pipeline has to bring the services it depends on into being.
    EXPECT_TRUE(container.creationOrder().contains("unifiedTranscriptionServiceProvider"));
    EXPECT_TRUE(container.creationOrder().contains("llmServiceProvider"));
    container.dispose();
}

}  // namespace
}  // namespace quillora::test
