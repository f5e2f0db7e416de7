/*
 * Builds a project export service over a test database, a fake vault, two temporary folders and a
 * settable clock, and gives tests the means to fill the store and look at the outcome. Data goes
 * in through the repositories, the service writes its archives into `exports`, and the readers
 * here decode them again. Log lines are collected in `printed` instead of being printed. Hand-made
 * archives go into `exports` too, so an import can be tried without an export before it.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/services/export/project_export_service.h"
#include "core/services/export/zip_archive_reader.h"
#include "core/services/export/zip_archive_writer.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "fakes/fake_vault_service.h"
#include "features/notes/services/notes_repository.h"
#include "features/notes/services/projects_repository.h"
#include "support/test_database.h"

namespace quillora::test {

// A store with one project, a recordings folder of its own and the export service over them.
class ProjectExportFixture : public ::testing::Test {
protected:
    // The callbacks look up the folders and the clock through this when they are called, so a test
    // that sets `clock` changes the exports that follow.
    ProjectExportFixture()
        : notes(t.db(), vault, [this] { return QStringList{recordings.path()}; }),
          projects(t.db()),
          service(notes, projects, AppStorageDirectoryResolver::instance(),
                  {.temporaryDirectory = [this] { return exports.path(); },
                   .clock = [this] { return clock; },
                   .archiveLimits = {},
                   .lockedArchiveStarting = {}}) {
        Logger::setPrinter([this](const QString& line) { printed << line; });
        // The recordings folder belongs to the whole test program: start each test empty.
        QDir audio(awaitTask(AppStorageDirectoryResolver::instance().audioDirectory()));
        for (const QString& name : audio.entryList(QDir::Files)) audio.remove(name);
    }
    // The printer writes into this object's `printed`. Left installed, it would append to a
    // destroyed list at the next log line.
    ~ProjectExportFixture() override { Logger::resetPrinter(); }

    QString addProject(const QString& id, const QString& name, std::optional<QString> description = std::nullopt) {
        awaitTask(projects.createProject(name, QStringLiteral("#112233"), QStringLiteral("💡"), description, id));
        return id;
    }

    // The texts derive from the id: "a" gives "Title a", "Words of a" and "Sum of a". Nothing is
    // stored until save is called, so a test can change fields in between.
    VoiceNote note(const QString& id, const QString& project, const QDateTime& recorded) {
        VoiceNote n;
        n.id = id;
        n.title = QStringLiteral("Title ") + id;
        n.transcript = QStringLiteral("Words of ") + id;
        n.summary = QStringLiteral("Sum of ") + id;
        n.createdAt = recorded;
        n.projectId = project;
        n.duration = std::chrono::milliseconds(1500);
        n.isTranscribed = true;
        return n;
    }
    void save(const VoiceNote& n) { awaitTask(notes.saveNote(n)); }

    QString recording(const QString& name, const QByteArray& bytes) {
        const QString path = QDir(recordings.path()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    static QByteArray readFile(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // A failed ASSERT returns from this helper only; the calling test goes on.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QStringList memberNames(const ZipArchiveReader& archive) {
        QStringList names;
        for (const auto& m : archive.members()) names << m.name;
        return names;
    }
    // The archive must hold notes.json, as the optional is read unchecked.
    static QJsonArray notesJson(const ZipArchiveReader& archive) {
        return QJsonDocument::fromJson(*archive.member(QStringLiteral("notes.json"))).array();
    }

    // A hand-made archive under `exports`.
    QString archiveFile(const QList<QPair<QString, QByteArray>>& members, const QString& name = "made.zip") {
        ZipArchiveWriter writer;
        for (const auto& [member, bytes] : members) writer.add(member, bytes);
        // A second call with the same name replaces the earlier file.
        const QString path = QDir(exports.path()).filePath(name);
        writeFile(path, writer.encode());
        return path;
    }

    // Counts rows in the table itself, past the filters of the repositories.
    int projectCount() { return int(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM projects"))); }
    int noteCount() { return int(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes"))); }
    QStringList audioFolderEntries() {
        const QString folder = awaitTask(AppStorageDirectoryResolver::instance().audioDirectory());
        return QDir(folder).entryList(QDir::Files);
    }

    // The order of declaration matters: the repositories are built on the database and the service
    // on the repositories, and they are destroyed in reverse.
    TestDatabase t;
    FakeVaultService vault;
    QTemporaryDir recordings;
    QTemporaryDir exports;
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0, 0, 250));
    NotesRepository notes;
    ProjectsRepository projects;
    ProjectExportService service;
    QStringList printed;
};

}  // namespace quillora::test
