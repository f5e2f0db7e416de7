/*
 * Imports archives and peeks into them through the service, then checks the result, the rows in
 * the store and the files in the audio folder. Some archives come from the service's own export,
 * others are put together by hand, and two kinds are made apart from our writer: one given as raw
 * bytes and one written with libarchive. A refused archive has to leave neither rows nor
 * recordings, so those tests compare counts from before and after. Errors reach the caller as text
 * in the result, whereas peekArchive answers with nothing and leaves its reason in the log.
 */
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>

#include "core/services/export/archive_date_time.h"
#include "l10n/l10n_delegate.h"
#include "project_export_fixture.h"

namespace quillora::test {
namespace {

class ProjectImportTest : public ProjectExportFixture {
protected:
    // An exported archive of project "src" with two notes, one with a recording.
    QString exportedArchive(bool includeAudio) {
        // The source project and its two notes stay in the store after the export. Tests that
        // count rows start from there, and a fresh import has to be told apart from this original.
        addProject("src", "Source", QString("From elsewhere"));
        VoiceNote a = note("a", "src", QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
        a.audioPath = recording("quillora_a.m4a", "AUDIO-A");
        a.keepAudioForever = true;
        a.transcriptionLanguage = QString("sk");
        save(a);
        // One day older than a, so a comes first in the imported list. It has neither a recording
        // nor a summary, which lets the import show that missing values stay missing.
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
        // The count of notes is 1 whatever notes.json holds. Imports with four notes succeed with
        // it, so the number in the metadata does not limit the import.
        return ProjectExportMetadata{"1.0", clock, "x", "Made", 1, includesAudio}.toJson();
    }
    // The null colour and icon make the import choose its own, which AbsentValuesTakeTheirDefaults
    // checks.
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
    // Two projects are called "Source" by now, so the copy is found by its id being other than
    // "src".
    for (const auto& p : all)
        if (p.name == "Source" && p.id != "src") created = p;
    ASSERT_TRUE(created);
    EXPECT_EQ(created->description, "From elsewhere");
    EXPECT_EQ(created->color, "#112233");
    EXPECT_EQ(created->icon, "💡");
    // QUuid::Random is version 4. The text "src" is no UUID at all, so this proves that the id was
    // newly made.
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
    // The import puts something in front of the original name, so only the ending can be compared.
    EXPECT_TRUE(QFileInfo(*a.audioPath).fileName().endsWith("_quillora_a.m4a"));
    // The note must point to its own copy. The source recording still exists under this path, so a
    // note that shared it would pass the check of the contents below.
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
    // Two source notes and two copies from each import make 6. The distinct count below has to be
    // 6 as well, or an import reused an id.
    EXPECT_EQ(noteCount(), 6);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(DISTINCT id) FROM notes")), 6);
}

TEST_F(ProjectImportTest, ImportIntoAnExistingProjectNamesThatProject) {
    const QString archive = exportedArchive(false);
    addProject("target", "Target");
    // Taken after the target was added, so an equal count afterwards means that the import created
    // no project of its own.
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
    // Asked before any texts are set, so the answer is in English. The same request is repeated
    // below in Slovak.
    EXPECT_EQ(awaitTask(service.importProject(archive, QString("nope"))).error, "The target project does not exist");
    // The failures are told in the interface's language of the moment.
    service.setTexts([] { return lookupL10n("sk"); });
    const ProjectImportResult noTarget = awaitTask(service.importProject(archive, QString("nope")));
    EXPECT_FALSE(noTarget.success);
    EXPECT_EQ(noTarget.error, "Cieľový projekt neexistuje");
    EXPECT_EQ(noTarget.importedNotes, 0);
    const ProjectImportResult noFile = awaitTask(service.importProject(exports.filePath("gone.zip"), std::nullopt));
    EXPECT_EQ(noFile.error, "Súbor neexistuje");
    EXPECT_EQ(noteCount(), before);
    // The archive was exported without recordings, and the fixture empties this folder before the
    // test, so a file found here could only come from one of the failed imports.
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
    service.setTexts([] { return lookupL10n("sk"); });
    for (const auto& c : cases) {
        // Each row leaves out one of the three members that an archive needs. The file is replaced
        // on every turn, as archiveFile uses the same name.
        const ProjectImportResult result = awaitTask(service.importProject(archiveFile(c.members), std::nullopt));
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(projectCount(), before);
    // One line for each refused import, so a failure is logged once and not again on its way up.
    EXPECT_EQ(printed.size(), 3);
    // The log keeps the English words whatever the interface speaks.
    EXPECT_EQ(printed[0], "[PROJECT_IMPORT] Chyba pri importe: Invalid archive - metadata.json is missing");
}

TEST_F(ProjectImportTest, MalformedContentsFailBeforeAnythingIsWritten) {
    // Each row spoils one value and leaves the rest of the archive readable, so the refusal can be
    // traced to that value. The row with a good first note and a broken second one needs the whole
    // list to be checked before the first note is stored. The last row is an ordinary literal,
    // because a raw one would keep \xff as four characters instead of one invalid byte.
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
        {"audioFileName a number", projectJson(), R"([{"audioFileName":42}])"},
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
        // Only the presence of an error text is checked, not its wording.
        EXPECT_TRUE(result.error && !result.error->isEmpty()) << c.label;
    }
    EXPECT_EQ(projectCount(), projectsBefore);
    EXPECT_EQ(noteCount(), 0);
    EXPECT_TRUE(audioFolderEntries().isEmpty());
}

TEST_F(ProjectImportTest, AbsentValuesTakeTheirDefaults) {
    // The note names a recording, but the metadata says that there is none, so its audio path has
    // to stay empty. A duration of null is accepted and read as zero.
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
    // A note without a creation time gets the clock's time in whole seconds: 10:00:00.250 less 250
    // ms is 10:00:00.000.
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
    // The two archives differ in the includesAudio flag alone, so a difference in what is imported
    // must come from it. The members are copied first, which keeps the shared list without
    // metadata for the second call.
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
    // Holds for exactly one file. For an empty list value(0) gives an empty string, and a list
    // with that string in it is not equal to an empty list, so the test stops here instead of
    // indexing past the end below.
    ASSERT_EQ(files, QStringList{files.value(0)});  // the unreferenced one stays in the archive
    EXPECT_TRUE(files[0].endsWith("_a.m4a"));
    // In LIKE, "_" matches any one character, so the pattern asks for at least one character
    // before "a.m4a". The count is 1 because the first import stored its note without a path.
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE audio_path LIKE '%_a.m4a'")), 1);
}

TEST_F(ProjectImportTest, OnlyReferencedRecordingsWithPlainNamesBecomeFiles) {
    // Four notes ask for recordings. The names ".", one with a bell character (\a) and one with a
    // line break are not accepted as file names, so those notes are imported without audio. The
    // member "nested\kept.m4a" comes before "kept.m4a", and both end in the same name.
    QList<QPair<QString, QByteArray>> members{
        {"metadata.json", metadata(true)},
        {"project.json", projectJson()},
        {"notes.json", QJsonDocument(QJsonArray{QJsonObject{{"audioFileName", "."}},
                                                 QJsonObject{{"audioFileName", "bell\a.m4a"}},
                                                 QJsonObject{{"audioFileName", "new\nline.m4a"}},
                                                 QJsonObject{{"audioFileName", "kept.m4a"}}})
                           .toJson(QJsonDocument::Compact)},
        {"audio/.", "DOT"},
        {"audio/bell\a.m4a", "BELL"},
        {"audio/new\nline.m4a", "NEWLINE"},
        {"audio/nested\\kept.m4a", "KEPT"},
        {"audio/kept.m4a", "SECOND"}};
    // Two hundred members that no note names. None of them may turn into a file, however many
    // there are.
    for (int i = 0; i < 200; ++i) members.append({QString("audio/stray%1.m4a").arg(i), "STRAY"});
    const ProjectImportResult result = awaitTask(service.importProject(archiveFile(members), std::nullopt));
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    // A recording that is not taken over does not cost the note: all four are imported, while a
    // single one has a path.
    EXPECT_EQ(result.importedNotes, 4);
    const QStringList files = audioFolderEntries();
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    EXPECT_TRUE(files[0].endsWith("_kept.m4a"));
    // Both separators split a name; the first member of a name counts.
    const QString folder = awaitTask(AppStorageDirectoryResolver::instance().audioDirectory());
    // "KEPT" is the content of the nested member, which came first. "SECOND" here would mean that
    // a later member of the same name had replaced it.
    EXPECT_EQ(readFile(QDir(folder).filePath(files[0])), "KEPT");
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE audio_path IS NOT NULL")), 1);
}

// 262 bytes: a ZIP whose one member, "metadata.json", is compressed with bzip2.
const QByteArray bzip2Archive(
    "\x50\x4b\x03\x04\x2e\x00\x00\x00\x0c\x00\x56\x4c\x90\x5d\x1c\xf0\x7e\xd8\x8a\x00\x00\x00\x82\x00\x00\x00\x0d\x00\x00\x00\x6d\x65\x74\x61\x64\x61\x74\x61"
    "\x2e\x6a\x73\x6f\x6e\x42\x5a\x68\x39\x31\x41\x59\x26\x53\x59\xd7\x3d\xcb\x5f\x00\x00\x40\x1f\x80\x10\x07\x7b\x10\x28\x23\x04\x00\x2f\x37\xdf\x4a\x20\x00"
    "\x75\x11\x4f\x22\x01\xa6\x40\xf5\x0d\x32\x30\x40\xd4\xf4\xa6\xd4\x34\x06\x80\x00\x0d\x0d\xbc\xfb\x40\xdb\xb5\xc9\x38\x57\x30\x41\x26\x98\xb2\xc7\xd6\xda"
    "\xcc\x64\x14\x2f\x78\x6a\xcb\x91\x89\x8a\x8c\x08\x05\x72\x06\x20\x76\xe5\xcd\x33\x06\x8f\x73\x05\x46\x00\xaa\x24\x96\xc3\x24\xa1\xc1\x84\x04\xa3\x62\x8a"
    "\x80\x34\xd2\x72\x90\x34\x5a\xe2\x20\xe8\x3a\x91\x14\x6a\xa9\x28\x93\xe3\xf8\xbb\x92\x29\xc2\x84\x86\xb9\xee\x5a\xf8\x50\x4b\x01\x02\x2e\x03\x2e\x00\x00"
    "\x00\x0c\x00\x56\x4c\x90\x5d\x1c\xf0\x7e\xd8\x8a\x00\x00\x00\x82\x00\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00\x00\x00\x00\x6d"
    "\x65\x74\x61\x64\x61\x74\x61\x2e\x6a\x73\x6f\x6e\x50\x4b\x05\x06\x00\x00\x00\x00\x01\x00\x01\x00\x3b\x00\x00\x00\xb5\x00\x00\x00\x00\x00",
    262);

TEST_F(ProjectImportTest, MembersOfOtherCompressionMethodsRefuseTheArchive) {
    // Its one member is metadata.json, which both calls below need, so neither gets past it.
    // Peeking gives only an empty answer; the import names the member in its error.
    const QString path = exports.filePath("bzip2.zip");
    writeFile(path, bzip2Archive);
    EXPECT_FALSE(awaitTask(service.peekArchive(path)));
    const ProjectImportResult result = awaitTask(service.importProject(path, std::nullopt));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, "The archive member metadata.json is stored in a way this application does not read");
}

// A member's size is counted as it inflates, so neither a huge member nor one that lies
// about its size is ever held whole.
TEST_F(ProjectImportTest, OversizedMembersAreRefusedAsTheyInflate) {
    QByteArray huge = metadata(false);
    // The blanks alone are 67108865 bytes, one more than 64 MiB, so the limit is passed whatever
    // the length of the metadata before them.
    huge.append(QByteArray((64 << 20) + 1, ' '));  // still valid JSON, and tiny once deflated
    const QString path = archiveFile({{"metadata.json", huge}, {"project.json", projectJson()}, {"notes.json", "[]"}});
    // The archive is on disk by now, so the large buffer is released before the reader starts.
    huge = {};
    EXPECT_FALSE(awaitTask(service.peekArchive(path)));
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.last(), "[PROJECT_IMPORT] Chyba pri čítaní archívu: The archive member metadata.json is larger "
                              "than 64 MiB");
    EXPECT_FALSE(awaitTask(service.importProject(path, std::nullopt)).success);

    // One recording may have 1048576 bytes and the whole archive 1572864, which is 1.5 MiB. One
    // full recording therefore fits, but two do not.
    ZipArchiveReader::Limits small;
    small.fileMember = 1 << 20;
    small.total = (3 << 20) / 2;
    // Shares the store with the fixture's service, so the row count at the end covers the imports
    // of both.
    ProjectExportService capped(notes, projects, AppStorageDirectoryResolver::instance(),
                                {.temporaryDirectory = [this] { return exports.path(); },
                                 .clock = [this] { return clock; },
                                 .archiveLimits = small,
                                 .lockedArchiveStarting = {}});
    const QByteArray notesJson = R"([{"audioFileName":"a.m4a"},{"audioFileName":"b.m4a"}])";
    // In the first row a.m4a is one byte over its cap. In the second both recordings are exactly
    // at the cap, which is still allowed, and together their 2 MiB go over the total of 1.5 MiB.
    const struct {
        const char* label;
        int a, b;
        const char* error;
    } cases[] = {
        {"one recording over its cap", (1 << 20) + 1, 10, "The archive member audio/a.m4a is larger than 1 MiB"},
        {"two under theirs, over the total", 1 << 20, 1 << 20, "The archive unpacks to more than it may hold"},
    };
    for (const auto& c : cases) {
        const QString audio = archiveFile({{"metadata.json", metadata(true)},
                                           {"project.json", projectJson()},
                                           {"notes.json", notesJson},
                                           {"audio/a.m4a", QByteArray(c.a, 'a')},
                                           {"audio/b.m4a", QByteArray(c.b, 'b')}});
        const ProjectImportResult result = awaitTask(capped.importProject(audio, std::nullopt));
        EXPECT_FALSE(result.success) << c.label;
        EXPECT_EQ(result.error, c.error) << c.label;
        // In the second row a.m4a fits by itself and the limit is passed only with b.m4a. Even so,
        // no recording may remain in the folder.
        EXPECT_TRUE(audioFolderEntries().isEmpty()) << c.label;
    }
    EXPECT_EQ(noteCount(), 0);
}

// Writes a ZIP holding a symbolic link, which our own writer never makes.
QByteArray archiveWithLink() {
    QByteArray out;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    // libarchive hands its output to the callback block by block, and the callback appends it to
    // `out`. Returning the full size tells libarchive that the block was taken whole. The open,
    // close and free callbacks are null because a byte array needs none of them.
    archive_write_open2(
        a, &out, nullptr,
        [](struct archive*, void* buffer, const void* data, size_t size) -> la_ssize_t {
            static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(data), qsizetype(size));
            return la_ssize_t(size);
        },
        nullptr, nullptr);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "audio/link.m4a");
    // The path itself is an ordinary one inside audio/, so the refusal has to come from the type
    // of the entry and not from its name.
    archive_entry_set_filetype(entry, AE_IFLNK);
    archive_entry_set_symlink(entry, "/etc/passwd");
    archive_entry_set_perm(entry, 0777);
    archive_write_header(a, entry);
    archive_entry_free(entry);
    // Closing writes the directory at the end of the ZIP into `out`, so it has to happen before
    // the bytes are returned. Freeing then releases the handle.
    archive_write_close(a);
    archive_write_free(a);
    return out;
}

TEST_F(ProjectImportTest, ArchivesWithEscapingOrLinkedMembersAreRefusedWhole) {
    // Complete and valid without the extra member, so the name added to it below is the one reason
    // left for a refusal.
    const QList<QPair<QString, QByteArray>> good{
        {"metadata.json", metadata(true)}, {"project.json", projectJson()}, {"notes.json", "[]"}};
    // The names climb out from inside audio/ and from the top, start at the root, use backslashes
    // as separators, or begin with a drive letter.
    const char* hostile[] = {"audio/../../escape.m4a", "../escape.m4a", "/tmp/escape.m4a",
                             "audio\\..\\..\\escape.m4a", "C:/escape.m4a"};
    for (const char* name : hostile) {
        auto members = good;
        members.append({QString::fromUtf8(name), "EVIL"});
        const QString path = archiveFile(members);
        const ProjectImportResult result = awaitTask(service.importProject(path, std::nullopt));
        EXPECT_FALSE(result.success) << name;
        // The ZIP reader may turn Windows separators into "/" before we see the name.
        EXPECT_EQ(result.error, "Invalid archive - unsafe entry: " + QString::fromUtf8(name).replace('\\', '/'));
        // Peeking needs only the metadata, which is in order here, and still has to refuse the
        // archive because of another member's name.
        EXPECT_FALSE(awaitTask(service.peekArchive(path))) << name;
    }
    const QString linked = exports.filePath("link.zip");
    writeFile(linked, archiveWithLink());
    // Found on a worker thread, the refusal is told in the interface's language when it is reported.
    service.setTexts([] { return lookupL10n("sk"); });
    EXPECT_EQ(awaitTask(service.importProject(linked, std::nullopt)).error,
              "Neplatný archív - nebezpečná položka: audio/link.m4a");
    service.setTexts([] { return lookupL10n("de"); });
    EXPECT_EQ(awaitTask(service.importProject(linked, std::nullopt)).error,
              "Ungültiges Archiv - unsicherer Eintrag: audio/link.m4a");

    EXPECT_EQ(noteCount(), 0);
    EXPECT_TRUE(audioFolderEntries().isEmpty());
    const QString audio = awaitTask(AppStorageDirectoryResolver::instance().audioDirectory());
    // One and two levels above the audio folder are the places that the climbing names would reach
    // from there. Listing the folder itself would not show such a file.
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
    // The comparison includes the 250 ms of the clock, so the time has to survive writing and
    // reading in full.
    EXPECT_EQ(meta->exportedAt, clock);
    // These are the two source notes; peeking must not store anything.
    EXPECT_EQ(noteCount(), 2);
}

TEST_F(ProjectImportTest, PeekAnswersNothingForMissingForeignOrBareFiles) {
    EXPECT_FALSE(awaitTask(service.peekArchive(exports.filePath("missing.zip"))));
    // A missing file is an ordinary answer and is not logged, unlike the file below that exists
    // but cannot be read as a ZIP.
    EXPECT_TRUE(printed.isEmpty());

    const QString text = exports.filePath("notes.zip");
    writeFile(text, "this is not a zip file at all");
    EXPECT_FALSE(awaitTask(service.peekArchive(text)));
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("[PROJECT_IMPORT] Chyba pri čítaní archívu: ")) << printed[0].toStdString();

    // Both archives are readable ZIP files. The first has no metadata.json, and the second has one
    // with the version alone, which is not enough to count as metadata.
    EXPECT_FALSE(awaitTask(service.peekArchive(archiveFile({{"notes.json", "[]"}}))));
    EXPECT_FALSE(awaitTask(service.peekArchive(archiveFile({{"metadata.json", R"({"version":"1.0"})"}}))));
}

}  // namespace
}  // namespace quillora::test
