#pragma once

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

#include "core/services/notes/note_detail_controller.h"
#include "core/services/llm_service.h"
#include "core/services/settings/settings_service.h"
#include "fakes/fake_task_reminder_scheduler.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

// The repositories of a note page over one test database, and helpers to store notes
// and to make the store fail on a chosen kind of write.
class NoteDetailFixture : public ::testing::Test {
protected:
    NoteDetailFixture() : reminders([this] { return t.now(); }) {
        TaskWaiter::wait(settings.initWithDatabase(t.db()));
    }

    template <typename T>
    T run(QCoro::Task<T> task) {
        return TaskWaiter::wait(std::move(task));
    }

    VoiceNote saveNote(const QString& id, VoiceNoteChanges fields = {}, qint64 ageSeconds = 0) {
        VoiceNote note;
        note.id = id;
        note.createdAt = t.now().addSecs(-ageSeconds);
        note = note.copyWith(fields);
        run(notes.saveNote(note));
        return note;
    }

    NoteDetailController::Services services() {
        NoteDetailController::Services s;
        s.notes = &notes;
        s.projects = &projects;
        s.tags = &tags;
        s.tasks = tasksRepository;
        s.settings = &settings;
        s.vault = &vault;
        return s;
    }

    // A controller whose first load has ended.
    std::unique_ptr<NoteDetailController> loadedController(const QString& noteId) {
        auto controller = std::make_unique<NoteDetailController>(noteId, services());
        QSignalSpy finished(controller.get(), &NoteDetailController::loadFinished);
        EXPECT_TRUE(finished.wait(5000)) << "load of " << noteId.toStdString();
        return controller;
    }

    // Every write of `operation` ("UPDATE", "DELETE", "INSERT") on `table` fails.
    void failWrites(const QString& table, const QString& operation) {
        t.execute(QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                      .arg(table, operation));
    }

    TestDatabase t;
    FakeVaultService vault;
    FakeTaskReminderScheduler reminders;
    SettingsService settings;
    NotesRepository notes{t.db(), vault, [] { return QStringList(); }};
    ProjectsRepository projects{t.db()};
    TagsRepository tags{t.db()};
    TasksRepository tasks{t.db(), reminders, nullptr, [this]() -> SettingsService& { return settings; }};
    // The one the controllers use; a test may swap in one with a model of its own.
    TasksRepository* tasksRepository = &tasks;
};

}  // namespace quillora::test
