#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/services/security/vault_cipher.h"
#include "project_export_fixture.h"

namespace quillora::test {
namespace {

// A locked project leaves in its archive as it is stored: every text sealed (one still in
// clear is sealed for the copy), the project marked as locked; and it comes back as a
// locked project whose texts open under the vault that sealed them.
class LockedProjectArchiveTest : public ProjectExportFixture {
protected:
    LockedProjectArchiveTest() {
        addProject("src", "Secret");
        vault.unlocked = true;
        save(note("a", "src", QDateTime(QDate(2026, 3, 5), QTime(9, 7))));
        t.execute("UPDATE projects SET is_locked = 1, synthesis_text = 'The whole story' WHERE id = 'src'");
        // Sealed as it is stored in the locked project.
        save(note("b", "src", QDateTime(QDate(2026, 3, 4), QTime(8, 0))));
    }
    static QJsonObject member(const ZipArchiveReader& archive, const QString& name) {
        return QJsonDocument::fromJson(*archive.member(name)).object();
    }
    std::optional<ProjectModel> importedProject() {
        for (const ProjectModel& p : awaitTask(projects.getAllProjects()))
            if (p.name == "Secret" && p.id != "src") return p;
        return std::nullopt;
    }
};

TEST_F(LockedProjectArchiveTest, TheArchiveCarriesEveryTextSealedAndTheLock) {
    const ProjectExportResult result = awaitTask(service.exportProject("src", false));
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    const ZipArchiveReader archive = ZipArchiveReader::decode(readFile(*result.filePath));
    const QByteArray raw = *archive.member("notes.json") + *archive.member("project.json");
    for (const char* clear : {"Title a", "Words of a", "Sum of a", "Title b", "Words of b", "The whole story"})
        EXPECT_FALSE(raw.contains(clear)) << clear;

    const QJsonArray notesArray = notesJson(archive);
    ASSERT_EQ(notesArray.size(), 2);
    QStringList opened;
    for (const QJsonValue& value : notesArray)
        for (const char* key : {"title", "transcript", "summary"}) {
            const QString text = value.toObject().value(key).toString();
            EXPECT_TRUE(VaultCipher::isEncrypted(text)) << key << " " << text.toStdString();
            opened << vault.decryptText(text).value_or("");
        }
    EXPECT_EQ(opened, (QStringList{"Title a", "Words of a", "Sum of a", "Title b", "Words of b", "Sum of b"}));

    const QJsonObject project = member(archive, "project.json");
    EXPECT_EQ(project.value("isLocked"), QJsonValue(true));
    EXPECT_EQ(vault.decryptText(project.value("synthesisText").toString()), "The whole story");
    EXPECT_TRUE(VaultCipher::isEncrypted(project.value("synthesisText").toString()));
    // The store itself is not changed by the export.
    EXPECT_EQ(fromSql<QString>(t.scalar("SELECT transcript_raw FROM notes WHERE id = 'a'")), "Words of a");
}

TEST_F(LockedProjectArchiveTest, AnImportedLockedArchiveIsALockedProjectWhoseTextsOpenWithTheVault) {
    const ProjectExportResult exported = awaitTask(service.exportProject("src", false));
    ASSERT_TRUE(exported.success);
    const ProjectImportResult result = awaitTask(service.importProject(*exported.filePath, std::nullopt));
    ASSERT_TRUE(result.success) << result.error.value_or("").toStdString();
    EXPECT_EQ(result.importedNotes, 2);
    const std::optional<ProjectModel> created = importedProject();
    ASSERT_TRUE(created);
    EXPECT_TRUE(created->isLocked);

    // Stored sealed, opened for readers while the vault is open, hidden while it is closed.
    const QString id = created->id;
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE project_id = ? AND "
                                       "substr(title, 1, 7) = 'QU_ENC:' AND substr(transcript_raw, 1, 7) = 'QU_ENC:' "
                                       "AND substr(summary_short, 1, 7) = 'QU_ENC:'",
                                       {id})),
              2);
    QStringList shown;
    for (const VoiceNote& n : awaitTask(notes.getNotesByProject(id))) shown << n.title.value_or("") << *n.transcript;
    EXPECT_EQ(shown, (QStringList{"Title a", "Words of a", "Title b", "Words of b"}));
    vault.unlocked = false;
    EXPECT_TRUE(awaitTask(notes.getNotesByProject(id)).isEmpty());
    EXPECT_TRUE(awaitTask(notes.searchNotesGlobal("Words")).isEmpty());
}

TEST_F(LockedProjectArchiveTest, AClearTextThatCannotBeSealedStopsTheExportWithoutAFile) {
    // Written while the vault was closed, not yet sealed by its next unlock.
    t.execute("UPDATE notes SET summary_short = 'left in clear' WHERE id = 'b'");
    vault.unlocked = false;
    const ProjectExportResult result = awaitTask(service.exportProject("src", false));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.error, "This project is locked");
    EXPECT_TRUE(QDir(exports.path()).entryList(QDir::Files).isEmpty());

    // Open, the same text leaves sealed.
    vault.unlocked = true;
    const ProjectExportResult sealed = awaitTask(service.exportProject("src", false));
    ASSERT_TRUE(sealed.success);
    EXPECT_FALSE(ZipArchiveReader::decode(readFile(*sealed.filePath)).member("notes.json")->contains("left in clear"));
}

// The archives of unlocked projects keep their form: no lock key, texts as readers see them.
TEST_F(LockedProjectArchiveTest, AnUnlockedProjectsArchiveNamesNoLock) {
    addProject("open", "Open");
    save(note("c", "open", QDateTime(QDate(2026, 3, 5), QTime(9, 7))));
    const ProjectExportResult result = awaitTask(service.exportProject("open", false));
    ASSERT_TRUE(result.success);
    const ZipArchiveReader archive = ZipArchiveReader::decode(readFile(*result.filePath));
    EXPECT_FALSE(member(archive, "project.json").contains("isLocked"));
    EXPECT_EQ(notesJson(archive).at(0).toObject().value("transcript"), "Words of c");
    ASSERT_TRUE(awaitTask(service.importProject(*result.filePath, std::nullopt)).success);
    for (const ProjectModel& p : awaitTask(projects.getAllProjects()))
        if (p.name == "Open") { EXPECT_FALSE(p.isLocked); }
}

// An archive imported into an existing locked project while the vault is closed: its
// notes could not be sealed as they are written, so none goes in and the user is told.
// With the vault open they go in sealed.
TEST_F(LockedProjectArchiveTest, AnImportIntoALockedProjectWaitsForTheVault) {
    addProject("open", "Open");
    save(note("c", "open", QDateTime(QDate(2026, 3, 5), QTime(9, 7))));
    const ProjectExportResult plain = awaitTask(service.exportProject("open", false));
    ASSERT_TRUE(plain.success);
    const auto countIn = [this](const QString& project) {
        return fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE project_id = ?", {project}));
    };
    const qint64 before = countIn("src");

    vault.unlocked = false;
    const ProjectImportResult refused = awaitTask(service.importProject(*plain.filePath, QStringLiteral("src")));
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.error, "The target project is locked: unlock it on the projects page first. Nothing was imported.");
    EXPECT_EQ(countIn("src"), before);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE transcript_raw = 'Words of c'")), 1);

    vault.unlocked = true;
    const ProjectImportResult imported = awaitTask(service.importProject(*plain.filePath, QStringLiteral("src")));
    ASSERT_TRUE(imported.success) << imported.error.value_or("").toStdString();
    EXPECT_EQ(countIn("src"), before + 1);
    // The imported copy is sealed as it is written (the archive's text came in clear).
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes WHERE project_id = 'src' AND "
                                       "transcript_raw = 'Words of c'")),
              0);
}

}  // namespace
}  // namespace quillora::test
