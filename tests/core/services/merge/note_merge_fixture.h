/*
 * Sets up what the merge tests share: a test database with real repositories over it, fakes for
 * the vault and the reminders, and a merge service built on first use. Tests save notes through
 * the repositories, run the merge and read the rows back, waiting for each coroutine to finish
 * before going on. The merge's two outside dependencies are replaced: the join of recordings
 * becomes a recorder steered by two flags, and the clock a constant, so the merged file's name is
 * known beforehand. Recordings are real files in the resolver's audio folder.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

#include "core/services/llm_service.h"
#include "core/services/merge/merge_exception.h"
#include "core/services/merge/note_merge_service.h"
#include "core/services/settings/settings_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "fakes/fake_task_reminder_scheduler.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

// The merge over real repositories on a test database, recordings in the private
// recordings folder, the converter's join replaced by a recorder of its calls and the
// clock of the target name fixed.
class NoteMergeTest : public ::testing::Test {
protected:
    // Fixed, so every merge in a test aims at the same file, merged_1767261600000.m4a. A test that
    // merges with kept audio twice has to remove that file in between.
    static constexpr qint64 kNowMs = 1767261600000;

    // Members are built in the order of their declaration, not of this list: the database comes
    // first because the repositories take it, and the settings come before the tasks' callback
    // that returns them.
    NoteMergeTest()
        : reminders([this] { return t.now(); }),
          notes(t.db(), vault),
          tags(t.db()),
          tasks(t.db(), reminders, nullptr, [this]() -> SettingsService& { return settings; }) {
        // The settings need their database before a test or the merge reads or changes them.
        run(settings.initWithDatabase(t.db()));
        recordings = run(AppStorageDirectoryResolver::instance().audioDirectory());
    }

    template <typename T>
    static T run(QCoro::Task<T> task) {
        return TaskWaiter::wait(std::move(task));
    }
    static void run(QCoro::Task<void> task) { TaskWaiter::wait(std::move(task)); }

    // Built on the first call and then reused. The flags and recorder lists are reached through
    // this at each join, so a test may change them after the service exists.
    NoteMergeService& service() {
        if (!service_)
            service_ = std::make_unique<NoteMergeService>(
                notes, settings, tags, tasks, AppStorageDirectoryResolver::instance(),
                [this](QStringList inputs, QString output) -> QCoro::Task<std::optional<QString>> {
                    // The call is recorded before the flags are looked at, so a join that throws
                    // or answers nothing is still counted.
                    joinCalls.append(inputs);
                    joinTargets.append(output);
                    if (joinThrows) throw std::runtime_error("MissingPluginException(mergeAudioFiles)");
                    // Success only names the output path. No file is written there, so tests of a
                    // join can check the path but not its contents.
                    std::optional<QString> answer = joinAnswers ? std::optional<QString>(output) : std::nullopt;
                    co_return answer;
                },
                [] { return kNowMs; });
        return *service_;
    }

    // All notes fall on the same day, so the given time alone decides which is older. The
    // transcribed flag follows the presence of a transcript, and an empty text counts as present.
    VoiceNote note(const QString& id, QTime at, std::optional<QString> transcript = std::nullopt) {
        VoiceNote n;
        n.id = id;
        n.title = QStringLiteral("Title ") + id;
        n.transcript = std::move(transcript);
        n.isTranscribed = n.transcript.has_value();
        n.createdAt = QDateTime(QDate(2026, 1, 5), at);
        n.duration = std::chrono::milliseconds(1000);
        n.audioPath = QString();
        return n;
    }

    void save(const VoiceNote& n) { run(notes.saveNote(n)); }
    // Notes "a" (9:00) and "b" (10:00), each with its id as transcript.
    void saveTwo() {
        save(note("a", QTime(9, 0), QString("a")));
        save(note("b", QTime(10, 0), QString("b")));
    }
    // Hands over the notes as the store holds them. It needs saveTwo first, as value() throws when
    // a note is absent.
    VoiceNote mergeTwo() { return run(service().mergeNotes({stored("a").value(), stored("b").value()})); }

    // A recording file in the recordings folder, named as the recorder names them.
    QString recording(const QByteArray& bytes) {
        const QString path = QDir(recordings).filePath(QStringLiteral("quillora_%1.m4a").arg(
            QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QString mergedTarget() const { return QDir(recordings).filePath(QStringLiteral("merged_%1.m4a").arg(kNowMs)); }

    void keepAudio() { run(settings.setDeleteAudioOnMerge(false)); }

    // The query has to yield an integer, or std::get throws.
    qint64 count(const QString& sql) { return std::get<qint64>(t.scalar(sql)); }
    std::optional<VoiceNote> stored(const QString& id) { return run(notes.getNoteById(id)); }

    // The merge's failure; a test failure when it succeeds.
    QString failure(QList<VoiceNote> given) {
        // A merge exception gives its bare message and every other standard exception gets the
        // prefix "other: ", so a test can tell a deliberate refusal from an error passed through.
        try {
            run(service().mergeNotes(std::move(given)));
        } catch (const MergeException& e) {
            return e.message();
        } catch (const std::exception& e) {
            return QStringLiteral("other: ") + QString::fromUtf8(e.what());
        }
        ADD_FAILURE() << "the merge succeeded";
        return {};
    }

    TestDatabase t;
    FakeVaultService vault;
    FakeTaskReminderScheduler reminders;
    SettingsService settings;
    NotesRepository notes;
    TagsRepository tags;
    TasksRepository tasks;
    QString recordings;

    // One entry for each join, holding its inputs in the order they were given; joinTargets has
    // the matching output at the same index.
    QList<QStringList> joinCalls;
    QStringList joinTargets;
    bool joinAnswers = true;
    // Takes precedence over joinAnswers, as the recorder tests it first.
    bool joinThrows = false;

private:
    // Declared last and so destroyed first, while the repositories and settings handed to it still
    // exist.
    std::unique_ptr<NoteMergeService> service_;
};

}  // namespace quillora::test
