/*
 * Runs exports from stored notes to the finished result: ZIP archives are decoded again and
 * compared member by member, and Markdown documents are compared as whole strings. Each test fills
 * the store through the fixture, calls the service and then looks at the returned result, since a
 * failed export comes back as a result with an error text. Exact comparisons pin the order of
 * members, JSON keys and notes as well as the spacing, so a change of format shows up here.
 * Archive errors follow the texts set on the service, while the Markdown export is handed its
 * language with the call.
 */
#include <QFileInfo>

#include "core/services/export/archive_date_time.h"
#include "l10n/l10n_delegate.h"
#include "project_export_fixture.h"

namespace quillora::test {
namespace {

class ProjectExportTest : public ProjectExportFixture {
protected:
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value. After a failed export the path falls back to an empty string, so the decoder is given
    // empty bytes.
    ZipArchiveReader exported(const ProjectExportResult& result) {
        EXPECT_TRUE(result.success) << result.error.value_or("").toStdString();
        return ZipArchiveReader::decode(readFile(result.filePath.value_or(QString())));
    }
    QDateTime at(int day, int hour, int minute) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute)); }
};

TEST_F(ProjectExportTest, ArchiveHoldsMetadataProjectAndActiveNotesInOrder) {
    addProject("p", "Ideas", QString("Plans"));
    // Gives the project a synthesis text and its time, so that both keys have values in the
    // project.json compared below.
    awaitTask(t.db().saveProjectSynthesis("p", "All together"));
    save(note("old", "p", at(1, 8, 0)));
    // Dated 2 March, before "new" on 4 March, so its first place in the list can come only from
    // the pin.
    VoiceNote pinned = note("pinned", "p", at(2, 8, 0));
    pinned.isPinned = true;
    save(pinned);
    save(note("new", "p", at(4, 8, 0)));
    VoiceNote archived = note("archived", "p", at(4, 9, 0));
    archived.isArchived = true;
    save(archived);
    save(note("trashed", "p", at(4, 10, 0)));
    awaitTask(notes.moveToTrash("trashed"));
    // Nothing adds a project "other". A different project id is enough to keep the note out of
    // this archive.
    save(note("elsewhere", "other", at(4, 11, 0)));

    const ProjectExportResult result = awaitTask(service.exportProject("p", false));
    const ZipArchiveReader archive = exported(result);

    EXPECT_EQ(memberNames(archive), (QStringList{"metadata.json", "project.json", "notes.json"}));
    EXPECT_EQ(result.notesCount, 3);
    EXPECT_EQ(result.fileSize, QFileInfo(*result.filePath).size());
    // Compared as bytes, because QJsonObject sorts its keys: parsing first would hide a change in
    // their order.
    EXPECT_EQ(*archive.member("metadata.json"),
              QByteArray(R"({"version":"1.0","exportedAt":"2026-03-05T10:00:00.250","projectId":"p",)"
                         R"("projectName":"Ideas","notesCount":3,"includesAudio":false})"));

    // The sort order and the times are set when the project is stored, so the expected text takes
    // them from the store. This has to come after the synthesis was saved.
    const auto project = awaitTask(projects.getProjectById("p"));
    const QByteArray expectedProject =
        QByteArray(R"({"id":"p","name":"Ideas","description":"Plans","color":"#112233","icon":"💡","sortOrder":)") +
        QByteArray::number(project->sortOrder) + R"(,"isArchived":false,"createdAt":")" +
        ArchiveDateTime::format(project->createdAt).toUtf8() + R"(","updatedAt":")" +
        ArchiveDateTime::format(project->updatedAt).toUtf8() + R"(","synthesisText":"All together","synthesizedAt":")" +
        ArchiveDateTime::format(*project->synthesizedAt).toUtf8() + R"("})";
    EXPECT_EQ(*archive.member("project.json"), expectedProject);
    // Project times come out in whole seconds, while exportedAt above keeps the 250 ms of the
    // clock.
    EXPECT_TRUE(ArchiveDateTime::format(project->createdAt).endsWith(".000"));

    const QJsonArray list = notesJson(archive);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0][QStringLiteral("id")].toString(), "pinned");
    EXPECT_EQ(list[1]["id"].toString(), "new");
    EXPECT_EQ(list[2]["id"].toString(), "old");
}

TEST_F(ProjectExportTest, NoteMembersKeepTheirKeyOrderAndNulls) {
    addProject("p", "Ideas");
    VoiceNote n = note("n", "p", at(5, 9, 7));
    // Values that are not set have to appear as null instead of being left out. The title and
    // summary are cleared here; the recording, the language and the summary status were not set by
    // the fixture.
    n.title.reset();
    n.summary.reset();
    n.transcriptionProvider = QString("openai");
    n.keepAudioForever = true;
    save(n);

    // The decoded reader is a temporary, so the bytes are copied out of it within this statement.
    const QByteArray json = *exported(awaitTask(service.exportProject("p", false))).member("notes.json");
    EXPECT_EQ(json, QByteArray(R"([{"id":"n","title":null,"transcript":"Words of n","audioFileName":null,)"
                               R"("durationMs":1500,"createdAt":"2026-03-05T09:07:00.000","isTranscribed":true,)"
                               R"("isPinned":false,"isArchived":false,"keepAudioForever":true,)"
                               R"("transcriptionProvider":"openai","transcriptionLanguage":null,"summary":null,)"
                               R"("summaryStatus":null}])"));
}

TEST_F(ProjectExportTest, RecordingsAreWrittenOnlyWhenRequestedAndPresent) {
    addProject("p", "Ideas");
    VoiceNote withAudio = note("a", "p", at(3, 8, 0));
    // The length is given because of the zero byte inside: 7 for "AUDIO-A", 1 for the zero and 5
    // for "bytes" make 13. Without it the text would end at the zero, and a recording cut short
    // there would go unnoticed.
    withAudio.audioPath = recording("quillora_a.m4a", QByteArray("AUDIO-A\0bytes", 13));
    save(withAudio);
    VoiceNote missing = note("m", "p", at(2, 8, 0));
    // This file is not created. The note still names it in notes.json, but the archive gets no
    // member for it and the export succeeds.
    missing.audioPath = QDir(recordings.path()).filePath("gone.m4a");
    save(missing);
    save(note("none", "p", at(1, 8, 0)));

    const ZipArchiveReader withRecordings = exported(awaitTask(service.exportProject("p", true)));
    EXPECT_EQ(memberNames(withRecordings),
              (QStringList{"metadata.json", "project.json", "notes.json", "audio/quillora_a.m4a"}));
    EXPECT_EQ(*withRecordings.member("audio/quillora_a.m4a"), QByteArray("AUDIO-A\0bytes", 13));
    const QJsonArray list = notesJson(withRecordings);
    EXPECT_EQ(list[0]["audioFileName"].toString(), "quillora_a.m4a");
    EXPECT_EQ(list[1]["audioFileName"].toString(), "gone.m4a");
    EXPECT_TRUE(list[2]["audioFileName"].isNull());
    EXPECT_TRUE(QJsonDocument::fromJson(*withRecordings.member("metadata.json"))["includesAudio"].toBool());

    const ZipArchiveReader without = exported(awaitTask(service.exportProject("p", false)));
    EXPECT_EQ(memberNames(without).size(), 3);
    const QJsonArray withoutList = notesJson(without);
    // The recording's name is written even when the recordings are left out, so a name in
    // notes.json does not prove that the archive has the file. The includesAudio flag tells the
    // two kinds of archive apart.
    EXPECT_EQ(withoutList[0]["audioFileName"].toString(), "quillora_a.m4a");
}

TEST_F(ProjectExportTest, EmptyProjectExportsAnEmptyNoteList) {
    addProject("p", "Empty");
    const ProjectExportResult result = awaitTask(service.exportProject("p", true));
    const ZipArchiveReader archive = exported(result);
    EXPECT_EQ(*archive.member("notes.json"), "[]");
    EXPECT_EQ(result.notesCount, 0);
    // The default of -1 tells a missing or non-numeric count from a true zero.
    EXPECT_EQ(QJsonDocument::fromJson(*archive.member("metadata.json"))["notesCount"].toInteger(-1), 0);
}

TEST_F(ProjectExportTest, ArchiveIsNamedAfterTheProjectInTheTemporaryFolder) {
    addProject("p", "Ideas: Q1/Q2 plan");
    const ProjectExportResult result = awaitTask(service.exportProject("p", false));
    ASSERT_TRUE(result.success);
    EXPECT_EQ(QFileInfo(*result.filePath).absolutePath(), QFileInfo(exports.path()).absoluteFilePath());
    // The colon and the blank after it are replaced one by one, which gives the two underscores in
    // "Ideas__Q1". The number at the end is the fixture's clock in milliseconds.
    EXPECT_EQ(QFileInfo(*result.filePath).fileName(),
              QString("quillora_Ideas__Q1_Q2_plan_%1.zip").arg(clock.toMSecsSinceEpoch()));
}

// The time is passed in as 7, so the names can be written out in full. Runs of blanks are not
// merged, accents and emoji stay, and an empty name leaves two underscores side by side.
TEST(ProjectArchiveFileName, ReplacesEveryForbiddenCharacterAndBlank) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Ideas: Q1/Q2 plan", "quillora_Ideas__Q1_Q2_plan_7.zip"},
        {"a<b>c:d\"e/f\\g|h?i*j", "quillora_a_b_c_d_e_f_g_h_i_j_7.zip"},
        {"two  blanks", "quillora_two__blanks_7.zip"},
        {"Plán č. 1 🚀", "quillora_Plán_č._1_🚀_7.zip"},
        {"", "quillora__7.zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectExportService::archiveFileName(QString::fromUtf8(c.name), 7), QString::fromUtf8(c.expected))
            << c.name;
}

TEST_F(ProjectExportTest, MissingProjectFailsBothExports) {
    const ProjectExportResult archive = awaitTask(service.exportProject("nope", true));
    EXPECT_FALSE(archive.success);
    // No texts were set on this service, so the archive export answers in English. The text export
    // below answers in the Slovak it was handed.
    EXPECT_EQ(archive.error, "Project not found");
    EXPECT_FALSE(archive.filePath);
    EXPECT_EQ(archive.notesCount, 0);
    const ProjectTextExportResult text = awaitTask(service.exportProjectAsText("nope", "transcript", lookupL10n("sk")));
    EXPECT_FALSE(text.success);
    EXPECT_EQ(text.error, "Projekt nebol nájdený");
    // A project that is not found must not leave a file behind, not even an empty one.
    EXPECT_TRUE(QDir(exports.path()).isEmpty());
}

TEST_F(ProjectExportTest, UnwritableTemporaryFolderFailsWithTheErrorAndLogsIt) {
    addProject("p", "Ideas");
    save(note("n", "p", at(1, 8, 0)));
    // A second service over the same store, whose temporary folder does not exist. The project is
    // found, so the export fails only at writing the file.
    ProjectExportService broken(notes, projects, AppStorageDirectoryResolver::instance(),
                                {.temporaryDirectory = [this] { return exports.filePath("missing/folder"); },
                                 .clock = [this] { return clock; },
                                 .archiveLimits = {},
                                 .lockedArchiveStarting = {}});
    const ProjectExportResult result = awaitTask(broken.exportProject("p", false));
    EXPECT_FALSE(result.success);
    const QString file = "quillora_Ideas_" + QString::number(clock.toMSecsSinceEpoch()) + ".zip";
    EXPECT_EQ(result.error, "Cannot write " + file);
    EXPECT_EQ(result.notesCount, 0);
    EXPECT_EQ(result.fileSize, 0);
    // The log also has the system's reason, which the user is not shown.
    ASSERT_EQ(printed.size(), 1);
    // Only the beginning is compared, because the reason after the colon comes from the system and
    // differs between platforms.
    EXPECT_TRUE(printed[0].startsWith("[PROJECT_EXPORT] Chyba pri exporte: Cannot write " + file + ": "))
        << printed[0].toStdString();

    // The texts are set on the service that has already failed once, so the second failure shows
    // that they are not fixed when it is built.
    broken.setTexts([] { return lookupL10n("de"); });
    EXPECT_EQ(awaitTask(broken.exportProject("p", false)).error, file + " kann nicht geschrieben werden");
}

class MarkdownExportTest : public ProjectExportFixture {};

TEST_F(MarkdownExportTest, TranscriptDocument) {
    addProject("p", "Ideas", QString("What I plan"));
    VoiceNote first = note("a", "p", QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    save(first);
    VoiceNote untitled = note("b", "p", QDateTime(QDate(2026, 12, 24), QTime(18, 30)));
    untitled.title.reset();
    save(untitled);
    VoiceNote emptyTitle = note("c", "p", QDateTime(QDate(2026, 1, 2), QTime(0, 5)));
    emptyTitle.title = QString("");
    save(emptyTitle);
    VoiceNote silent = note("d", "p", QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    silent.transcript.reset();
    save(silent);

    const ProjectTextExportResult result = awaitTask(service.exportProjectAsText("p", "transcript", lookupL10n("sk")));
    ASSERT_TRUE(result.success) << result.error->toStdString();
    // The newest note comes first: b of 24 December, a of 5 March, c of 2 January. A title that is
    // null becomes the word for a note, while an empty one leaves an empty heading. Note d has no
    // transcript and is left out. Day, month and hour have no leading zero, minutes have two
    // digits, as in 9:07 and 0:05.
    EXPECT_EQ(*result.text, QString("# 💡 Ideas\n\nWhat I plan\n\n---\n\n"
                                    "## Poznámka\n\n*24.12.2026 18:30*\n\nWords of b\n\n---\n\n"
                                    "## Title a\n\n*5.3.2026 9:07*\n\nWords of a\n\n---\n\n"
                                    "## \n\n*2.1.2026 0:05*\n\nWords of c\n\n---\n\n"
                                    "\n---\n*Exportované z Quillora*\n"));
}

TEST_F(MarkdownExportTest, SummaryDocumentListsOnlyNotesWithSummaries) {
    // An empty description is treated as none: the rule follows the heading directly, without the
    // paragraph seen in the transcript document.
    addProject("p", "Ideas", QString(""));
    save(note("a", "p", QDateTime(QDate(2026, 3, 5), QTime(9, 7))));
    VoiceNote noSummary = note("b", "p", QDateTime(QDate(2026, 3, 6), QTime(9, 7)));
    // An empty summary counts as missing, so b is left out even though it is the newer note.
    noSummary.summary = QString("");
    save(noSummary);

    const ProjectTextExportResult result = awaitTask(service.exportProjectAsText("p", "summary", lookupL10n("en")));
    ASSERT_TRUE(result.success);
    EXPECT_EQ(*result.text, QString("# 💡 Ideas\n\n---\n\n## Title a\n\n*5.3.2026 9:07*\n\nSum of a\n\n---\n\n"
                                    "\n---\n*Exported from Quillora*\n"));
}

TEST_F(MarkdownExportTest, FailsWhenNothingCanBeWritten) {
    addProject("empty", "Empty");
    addProject("bare", "Bare");
    VoiceNote bare = note("n", "bare", QDateTime(QDate(2026, 3, 5), QTime(9, 7)));
    // Null for the summary and empty for the transcript: in both forms the note has nothing to
    // write.
    bare.summary.reset();
    bare.transcript = QString("");
    save(bare);
    // A project without notes gets the same error for both content types, while one whose notes
    // lack the wanted text is told which text is missing. The last row shows that an unknown
    // content type is handled as a transcript.
    const struct {
        const char* project;
        const char* contentType;
        const char* error;
    } cases[] = {
        {"empty", "transcript", "Projekt neobsahuje žiadne poznámky"},
        {"empty", "summary", "Projekt neobsahuje žiadne poznámky"},
        {"bare", "summary", "Žiadna poznámka nemá sumarizáciu"},
        {"bare", "transcript", "Žiadna poznámka nemá prepis"},
        {"bare", "anything", "Žiadna poznámka nemá prepis"},
    };
    for (const auto& c : cases) {
        const ProjectTextExportResult result =
            awaitTask(service.exportProjectAsText(c.project, c.contentType, lookupL10n("sk")));
        EXPECT_FALSE(result.success) << c.project << c.contentType;
        EXPECT_FALSE(result.text);
        EXPECT_EQ(result.error, QString::fromUtf8(c.error)) << c.project << c.contentType;
        // In another language the same failure in its words.
        const ProjectTextExportResult german =
            awaitTask(service.exportProjectAsText(c.project, c.contentType, lookupL10n("de")));
        // The German wording is not spelled out; it has to differ from the Slovak one and must not
        // be empty.
        EXPECT_NE(german.error, result.error) << c.project << c.contentType;
        EXPECT_FALSE(german.error->isEmpty());
    }
}

}  // namespace
}  // namespace quillora::test
