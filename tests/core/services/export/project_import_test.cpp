#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>

#include "core/services/export/archive_date_time.h"
#include "project_export_fixture.h"

namespace quillora::test {
namespace {

class ProjectImportTest : public ProjectExportFixture {
protected:
    // An exported archive of project "src" with two notes, one with a recording.
    QString exportedArchive(bool includeAudio) {
        addProject("src", "Source", QString("From elsewhere"));
        VoiceNote a = note("a", "src", QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
        a.audioPath = recording("quillora_a.m4a", "AUDIO-A");
        a.keepAudioForever = true;
        a.transcriptionLanguage = QString("sk");
        save(a);
        VoiceNote b = note("b", "src", QDateTime(QDate(2026, 3, 4), QTime(8, 0)));
        b.isPinned = false;
        b.summary.reset();
        save(b);
        const ProjectExportResult result = awaitTask(service.exportProject("src", includeAudio));
        EXPECT_TRUE(result.success);
        return *result.filePath;
    }
    QList<VoiceNote> notesOf(const QString& project) { return awaitTask(notes.getNotesByProject(project)); }
    QByteArray metadata(bool includesAudio) {
        return ProjectExportMetadata{"1.0", clock, "x", "Made", 1, includesAudio}.toJson();
    }
    static QByteArray projectJson() { return R"({"name":"Made","color":null,"icon":null,"description":null})"; }
};

TEST_F(ProjectImportTest, ExportedArchiveImportsAsANewProjectWithFreshIds) {
    const QString archive = exportedArchive(true);
    const ProjectImportResult result = awaitTask(service.importProject(archive, std::nullopt));
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    EXPECT_EQ(result.projectName, "Source");
    EXPECT_EQ(result.importedNotes, 2);

    const auto all = awaitTask(projects.getAllProjects());
    std::optional<ProjectModel> created;
    for (const auto& p : all)
        if (p.name == "Source" && p.id != "src") created = p;
    ASSERT_TRUE(created);
    EXPECT_EQ(created->description, "From elsewhere");
    EXPECT_EQ(created->color, "#112233");
    EXPECT_EQ(created->icon, "💡");
    EXPECT_EQ(QUuid(created->id).version(), QUuid::Random);

    const QList<VoiceNote> imported = notesOf(created->id);
    ASSERT_EQ(imported.size(), 2);
    const VoiceNote& a = imported[0];
    EXPECT_NE(a.id, "a");
    EXPECT_EQ(a.title, "Title a");
    EXPECT_EQ(a.transcript, "Words of a");
    EXPECT_EQ(a.summary, "Sum of a");
    EXPECT_EQ(a.createdAt, QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    EXPECT_EQ(a.duration.count(), 1500);
    EXPECT_TRUE(a.keepAudioForever);
    EXPECT_TRUE(a.isTranscribed);
    EXPECT_EQ(a.transcriptionLanguage, "sk");
    EXPECT_EQ(a.syncStatus, "local_only");
    ASSERT_TRUE(a.audioPath);
    EXPECT_TRUE(QFileInfo(*a.audioPath).fileName().endsWith("_quillora_a.m4a"));
    EXPECT_NE(*a.audioPath, QDir(recordings.path()).filePath("quillora_a.m4a"));
    EXPECT_EQ(readFile(*a.audioPath), "AUDIO-A");
    EXPECT_FALSE(imported[1].audioPath);
    EXPECT_FALSE(imported[1].summary);
    // Counted as changed for sync.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(t.scalar("SELECT synced_at FROM notes WHERE id = ?", {a.id})));
}

TEST_F(ProjectImportTest, ImportingTwiceMakesTwoDistinctCopies) {
    const QString archive = exportedArchive(false);
    const int before = projectCount();
    ASSERT_TRUE(awaitTask(service.importProject(archive, std::nullopt)).success);
    ASSERT_TRUE(awaitTask(service.importProject(archive, std::nullopt)).success);
    EXPECT_EQ(projectCount(), before + 2);
    EXPECT_EQ(noteCount(), 6);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(DISTINCT id) FROM notes")), 6);
}

TEST_F(ProjectImportTest, ImportIntoAnExistingProjectNamesThatProject) {
    const QString archive = exportedArchive(false);
    addProject("target", "Target");
    const int before = projectCount();
    const ProjectImportResult result = awaitTask(service.importProject(archive, QString("target")));
    ASSERT_TRUE(result.success);
    EXPECT_EQ(result.projectName, "Target");
    EXPECT_EQ(projectCount(), before);
    EXPECT_EQ(notesOf("target").size(), 2);
    // The archive's project id is never used: the source keeps its own notes only.
    EXPECT_EQ(notesOf("src").size(), 2);
}

TEST_F(ProjectImportTest, MissingTargetOrFileFails) {
    const QString archive = exportedArchive(false);
    const int before = noteCount();
    const ProjectImportResult noTarget = awaitTask(service.importProject(archive, QString("nope")));
    EXPECT_FALSE(noTarget.success);
    EXPECT_EQ(noTarget.error, "Cieľový projekt neexistuje");
    EXPECT_EQ(noTarget.importedNotes, 0);
    const ProjectImportResult noFile = awaitTask(service.importProject(exports.filePath("gone.zip"), std::nullopt));
    EXPECT_EQ(noFile.error, "Súbor neexistuje");
    EXPECT_EQ(noteCount(), before);
    EXPECT_TRUE(audioFolderEntries().isEmpty());
}

TEST_F(ProjectImportTest, MissingMembersAreNamed) {
    const QByteArray notesJson = "[]";
    const struct {
        QList<QPair<QString, QByteArray>> members;
        const char* error;
    } cases[] = {
        {{{"project.json", projectJson()}, {"notes.json", notesJson}}, "Neplatný archív - chýba metadata.json"},
        {{{"metadata.json", metadata(false)}, {"notes.json", notesJson}}, "Neplatný archív - chýba project.json"},
        {{{"metadata.json", metadata(false)}, {"project.json", projectJson()}}, "Neplatný archív - chýba notes.json"},
    };
    const int before = projectCount();
    for (const auto& c : cases) {
        const ProjectImportResult result = awaitTask(service.importProject(archiveFile(c.members), std::nullopt));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(projectCount(), before);
    EXPECT_EQ(printed.size(), 3);
    EXPECT_TRUE(printed[0].startsWith("[PROJECT_IMPORT] Chyba pri importe: Neplatný archív")) << printed[0].toStdString();
}

TEST_F(ProjectImportTest, MalformedContentsFailBeforeAnythingIsWritten) {
    const struct {
        const char* label;
        QByteArray project;
        QByteArray notes;
    } cases[] = {
        {"notes not an array", projectJson(), R"({"id":"n"})"},
        {"element not an object", projectJson(), "[1]"},
        {"name not a string", R"({"name":5})", "[]"},
        {"sortOrder a fraction", R"({"name":"x","sortOrder":1.5})", "[]"},
        {"bad synthesizedAt", R"({"name":"x","synthesizedAt":"yesterday"})", "[]"},
        {"title a number", projectJson(), R"([{"title":1}])"},
        {"durationMs a text", projectJson(), R"([{"durationMs":"5"}])"},
        {"isPinned a number", projectJson(), R"([{"isPinned":1}])"},
        {"second note broken", projectJson(), R"([{"title":"ok"},{"createdAt":"soon"}])"},
        {"invalid JSON", projectJson(), "[{"},
        {"invalid UTF-8", projectJson(), "[{\"title\":\"\xff\"}]"},
    };
    const int projectsBefore = projectCount();
    for (const auto& c : cases) {
        const QString path = archiveFile({{"metadata.json", metadata(true)},
                                          {"project.json", c.project},
                                          {"notes.json", c.notes},
                                          {"audio/x.m4a", "bytes"}});
        const ProjectImportResult result = awaitTask(service.importProject(path, std::nullopt));
        EXPECT_FALSE(result.success) << c.label;
        EXPECT_TRUE(result.error && !result.error->isEmpty()) << c.label;
    }
    EXPECT_EQ(projectCount(), projectsBefore);
    EXPECT_EQ(noteCount(), 0);
    EXPECT_TRUE(audioFolderEntries().isEmpty());
}

TEST_F(ProjectImportTest, AbsentValuesTakeTheirDefaults) {
    const QString path = archiveFile({{"metadata.json", metadata(false)},
                                      {"project.json", projectJson()},
                                      {"notes.json", R"([{"durationMs":null,"audioFileName":"x.m4a"}])"}});
    const ProjectImportResult result = awaitTask(service.importProject(path, std::nullopt));
    ASSERT_TRUE(result.success) << result.error->toStdString();
    EXPECT_EQ(result.projectName, "Made");
    const auto made = awaitTask(projects.getAllProjects());
    const auto it = std::find_if(made.begin(), made.end(), [](const ProjectModel& p) { return p.name == "Made"; });
    ASSERT_NE(it, made.end());
    EXPECT_EQ(it->color, "#6366F1");
    EXPECT_EQ(it->icon, "📁");
    const QList<VoiceNote> imported = notesOf(it->id);
    ASSERT_EQ(imported.size(), 1);
    EXPECT_EQ(imported[0].createdAt, clock.addMSecs(-clock.time().msec()));
    EXPECT_EQ(imported[0].duration.count(), 0);
    EXPECT_FALSE(imported[0].title);
    EXPECT_FALSE(imported[0].isTranscribed);
    EXPECT_FALSE(imported[0].audioPath);
}

TEST_F(ProjectImportTest, AudioMembersAreIgnoredWhenTheMetadataSaysNoAudio) {
    const QList<QPair<QString, QByteArray>> members{
        {"project.json", projectJson()},
        {"notes.json", R"([{"audioFileName":"a.m4a"}])"},
        {"audio/a.m4a", "AUDIO"},
        {"audio/unreferenced.wav", "WAV"}};
    auto withMetadata = [&](bool audio) {
        auto all = members;
        all.prepend({"metadata.json", metadata(audio)});
        return archiveFile(all, audio ? "with.zip" : "without.zip");
    };

    ASSERT_TRUE(awaitTask(service.importProject(withMetadata(false), std::nullopt)).success);
    EXPECT_TRUE(audioFolderEntries().isEmpty());
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE audio_path IS NOT NULL")), 0);

    ASSERT_TRUE(awaitTask(service.importProject(withMetadata(true), std::nullopt)).success);
    const QStringList files = audioFolderEntries();
    ASSERT_EQ(files.size(), 2);  // the unreferenced one too
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE audio_path LIKE '%_a.m4a'")), 1);
}

// Writes a ZIP holding a symbolic link, which our own writer never makes.
QByteArray archiveWithLink() {
    QByteArray out;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_open2(
        a, &out, nullptr,
        [](struct archive*, void* buffer, const void* data, size_t size) -> la_ssize_t {
            static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), qsizetype(size));
            return la_ssize_t(size);
        },
        nullptr, nullptr);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "audio/link.m4a");
    archive_entry_set_filetype(entry, AE_IFLNK);
    archive_entry_set_symlink(entry, "/etc/passwd");
    archive_entry_set_perm(entry, 0777);
    archive_write_header(a, entry);
    archive_entry_free(entry);
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

TEST_F(ProjectImportTest, ArchivesWithEscapingOrLinkedMembersAreRefusedWhole) {
    const QList<QPair<QString, QByteArray>> good{
        {"metadata.json", metadata(true)}, {"project.json", projectJson()}, {"notes.json", "[]"}};
    const char* hostile[] = {"audio/../../escape.m4a", "../escape.m4a", "/tmp/escape.m4a",
                             "audio\\..\\..\\escape.m4a", "C:/escape.m4a"};
    for (const char* name : hostile) {
        auto members = good;
        members.append({QString::fromUtf8(name), "EVIL"});
        const QString path = archiveFile(members);
        const ProjectImportResult result = awaitTask(service.importProject(path, std::nullopt));
        EXPECT_FALSE(result.success) << name;
        // The ZIP reader may turn Windows separators into "/" before we see the name.
        EXPECT_EQ(result.error, "Neplatný archív - nebezpečná položka: " + QString::fromUtf8(name).replace('\\', '/'));
        EXPECT_FALSE(awaitTask(service.peekArchive(path))) << name;
    }
    const QString linked = exports.filePath("link.zip");
    writeFile(linked, archiveWithLink());
    EXPECT_EQ(awaitTask(service.importProject(linked, std::nullopt)).error,
              "Neplatný archív - nebezpečná položka: audio/link.m4a");

    EXPECT_EQ(noteCount(), 0);
    EXPECT_TRUE(audioFolderEntries().isEmpty());
    const QString audio = awaitTask(AppStorageDirectoryResolver::instance().audioDirectory());
    EXPECT_FALSE(QFileInfo::exists(QDir(audio).filePath("../escape.m4a")));
    EXPECT_FALSE(QFileInfo::exists(QDir(audio).filePath("../../escape.m4a")));
}

TEST_F(ProjectImportTest, PeekReadsTheMetadataOnly) {
    const QString archive = exportedArchive(true);
    const auto meta = awaitTask(service.peekArchive(archive));
    ASSERT_TRUE(meta);
    EXPECT_EQ(meta->version, "1.0");
    EXPECT_EQ(meta->projectId, "src");
    EXPECT_EQ(meta->projectName, "Source");
    EXPECT_EQ(meta->notesCount, 2);
    EXPECT_TRUE(meta->includesAudio);
    EXPECT_EQ(meta->exportedAt, clock);
    EXPECT_EQ(noteCount(), 2);
}

TEST_F(ProjectImportTest, PeekAnswersNothingForMissingForeignOrBareFiles) {
    EXPECT_FALSE(awaitTask(service.peekArchive(exports.filePath("missing.zip"))));
    EXPECT_TRUE(printed.isEmpty());

    const QString text = exports.filePath("notes.zip");
    writeFile(text, "this is not a zip file at all");
    EXPECT_FALSE(awaitTask(service.peekArchive(text)));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("[PROJECT_IMPORT] Chyba pri čítaní archívu: ")) << printed[0].toStdString();

    EXPECT_FALSE(awaitTask(service.peekArchive(archiveFile({{"notes.json", "[]"}}))));
    EXPECT_FALSE(awaitTask(service.peekArchive(archiveFile({{"metadata.json", R"({"version":"1.0"})"}}))));
}

}  // namespace
}  // namespace quillora::test
