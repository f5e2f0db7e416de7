// One note's text and Markdown exports, byte for byte, their file names, and what
// becomes of the files of notes in locked projects.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "features/notes/services/note_export_text.h"
#include "features/notes/services/note_exporter.h"
#include "support/task_waiter.h"

namespace quillora::test {

namespace {

// A file that cannot be opened records a failure here but does not end the test; the read then
// gives empty bytes. QUILLORA_SOURCE_DIR has to be a string literal, because the path is joined to
// it by literal concatenation.
QByteArray golden(const QString& name) {
    QFile file(QStringLiteral(QUILLORA_SOURCE_DIR "/tests/features/notes/goldens/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// A missing file and an empty one both come back as empty bytes, so a test that cares about the
// difference has to ask QFile::exists.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The golden files and some expected file names depend on these exact values, so they have to
// change together. The values cover awkward cases: an emoji outside the basic plane, accented
// letters, a two-line transcript, a one-digit hour and a duration just over a minute.
VoiceNote fixtureNote() {
    VoiceNote note;
    note.id = QStringLiteral("n");
    note.title = QStringLiteral("Porada 🎙");
    // No time zone is given, so this is local time and the clock reads 9:05:41 whatever zone the
    // machine is in.
    note.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 41));
    note.duration = std::chrono::seconds(65);
    note.summary = QStringLiteral("Krátky súhrn");
    note.transcript = QStringLiteral("Prvý riadok\nDruhý riadok");
    return note;
}

VoiceNote minimalNote() {
    VoiceNote note;
    note.id = QStringLiteral("m");
    note.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    // Present but empty texts count as absent.
    note.summary = QString();
    note.transcript = QString();
    return note;
}

TEST(NoteExportText, MatchesTheGoldenFilesByteForByte) {
    EXPECT_EQ(NoteExportText::generatePlainText(fixtureNote()).toUtf8(), golden("note_export.txt"));
    EXPECT_EQ(NoteExportText::generateMarkdown(fixtureNote()).toUtf8(), golden("note_export.md"));
    EXPECT_EQ(NoteExportText::generatePlainText(minimalNote()).toUtf8(), golden("note_export_minimal.txt"));
    EXPECT_EQ(NoteExportText::generateMarkdown(minimalNote()).toUtf8(), golden("note_export_minimal.md"));
}

TEST(NoteExportText, TheUnderlineCountsUtf16UnitsOfTheTitle) {
    // The emoji is one code point but a surrogate pair in UTF-16, so it needs two signs, as do the
    // two kanji at one unit each. Counting code points would give 1 for the emoji, and counting
    // UTF-8 bytes would give 4.
    const struct {
        QString title;
        int equals;
    } cases[] = {{"Ab", 2}, {"Poznámka", 8}, {"🎙", 2}, {"会議", 2}};
    for (const auto& c : cases) {
        VoiceNote note = minimalNote();
        note.title = c.title;
        const QStringList lines = NoteExportText::generatePlainText(note).split('\n');
        EXPECT_EQ(lines.at(1), QString(c.equals, '=')) << c.title.toStdString();
    }
}

TEST(NoteExportText, TheFileNameKeepsOnlyAsciiWordCharactersBlanksAndHyphens) {
    const qint64 ms = 1772870700000;
    // Characters outside the allowed set are dropped, not replaced: "Poznámka č. 2" loses á, č and
    // the dot but keeps both blanks, hence the double blank. A title with nothing left gives a
    // name that starts at the underscore, and a missing title falls back to "Voice Note" with the
    // creation time, 9:05 becoming 905.
    const struct {
        std::optional<QString> title;
        QString extension;
        QString expected;
    } cases[] = {
        {std::nullopt, "txt", "Voice Note 905_1772870700000.txt"},
        {QString("Poznámka č. 2"), "md", "Poznmka  2_1772870700000.md"},
        {QString("会議のメモ"), "txt", "_1772870700000.txt"},
        {QString("../etc/passwd"), "txt", "etcpasswd_1772870700000.txt"},
        {QString("a_b-c"), "md", "a_b-c_1772870700000.md"},
    };
    for (const auto& c : cases) {
        VoiceNote note = minimalNote();
        note.title = c.title;
        EXPECT_EQ(NoteExportText::fileName(note, c.extension, ms), c.expected);
    }
}

// The platform callbacks write what they receive into the fixture's members and read the failure
// switches at call time, so a test can flip a switch after the exporter is built. They capture
// this, so an exporter must not outlive the fixture.
class NoteExporterTest : public ::testing::Test {
protected:
    NoteExporter::Platform platform() {
        NoteExporter::Platform p;
        p.shareFile = [this](QString path, QString subject) -> QCoro::Task<QStringList> {
            shared << path;
            // The bytes are read during the share, because the file of a locked note no longer
            // exists once the export has finished.
            sharedBytes = fileBytes(path);
            subjects << subject;
            if (shareFails) throw std::runtime_error("share sheet closed");
            co_return QStringList(savedTo);  // a copy: QCoro moves from a returned lvalue
        };
        p.copyText = [this](const QString& text) { copied = text; };
        p.openUrl = [this](const QUrl& url) {
            opened = url;
            return browserAvailable;
        };
        // A fixed clock makes the number at the end of each file name predictable.
        p.nowMilliseconds = [] { return qint64(1772870700000); };
        p.temporaryDirectory = temp.path();
        p.registryPath = temp.filePath("registry/locked_exports.txt");
        QDir().mkpath(temp.filePath("registry"));
        return p;
    }
    QTemporaryDir temp;
    QStringList shared;
    QStringList subjects;
    QByteArray sharedBytes;
    QStringList savedTo{QStringLiteral("/chosen/Porada.md")};
    QString copied;
    QUrl opened;
    bool shareFails = false;
    bool browserAvailable = true;
};

TEST_F(NoteExporterTest, AFileIsWrittenToTheTemporaryFolderAndShared) {
    NoteExporter exporter(platform());
    const QStringList saved = TaskWaiter::wait(exporter.exportAsFile(fixtureNote(), "md", false));
    EXPECT_EQ(saved, savedTo) << "the page names where the share sheet saved it";
    // The emoji is dropped from the title but the blank before it stays, which leaves "Porada " in
    // front of the underscore.
    const QString path = temp.filePath("Porada _1772870700000.md");
    EXPECT_EQ(shared, QStringList{path});
    EXPECT_EQ(subjects, QStringList{"Porada 🎙"});
    EXPECT_EQ(fileBytes(path), golden("note_export.md"));
}

TEST_F(NoteExporterTest, ALockedNotesFileIsGoneOnceTheShareSheetIsDoneAlsoAfterAFailure) {
    NoteExporter exporter(platform());
    // The last argument marks the note as locked. The file must exist with its full content while
    // it is shared, and afterwards both it and the registry must be gone.
    TaskWaiter::wait(exporter.exportAsFile(fixtureNote(), "txt", true));
    const QString path = temp.filePath("Porada _1772870700000.txt");
    EXPECT_EQ(shared, QStringList{path});
    EXPECT_EQ(sharedBytes, golden("note_export.txt"));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(temp.filePath("registry/locked_exports.txt")));

    shareFails = true;
    // The share error has to reach the caller, yet the file must be removed on that path too.
    EXPECT_THROW(TaskWaiter::wait(exporter.exportAsFile(fixtureNote(), "md", true)), std::runtime_error);
    EXPECT_FALSE(QFile::exists(temp.filePath("Porada _1772870700000.md")));
}

TEST_F(NoteExporterTest, LockedExportsLeftByACrashAreDeletedAtTheNextStart) {
    const QString registry = temp.filePath("registry/locked_exports.txt");
    const QString leftover = temp.filePath("Secret_1.txt");
    const QString unrelated = temp.filePath("Other_2.txt");
    for (const QString& path : {leftover, unrelated}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    }
    QDir().mkpath(temp.filePath("registry"));
    QFile list(registry);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The registry holds one path per line. The second entry names a file that does not exist,
    // which must not keep the purge from finishing and removing the registry itself.
    list.write((leftover + "\n" + temp.filePath("already_gone.txt") + "\n").toUtf8());
    // Closing flushes the buffered lines to disk; without it the purge could read an empty list.
    list.close();

    NoteExporter::purgeLeftovers(registry);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_FALSE(QFile::exists(registry));
}

TEST_F(NoteExporterTest, TheOnlineDocumentGetsThePlainTextOnTheClipboard) {
    NoteExporter exporter(platform());
    EXPECT_EQ(exporter.exportToDocs(fixtureNote()), NoteExporter::DocsOutcome::opened);
    EXPECT_EQ(copied.toUtf8(), golden("note_export.txt"));
    EXPECT_EQ(opened.path(), "/document/create");
    EXPECT_EQ(opened.scheme(), "https");

    browserAvailable = false;
    // Clearing the earlier copy makes the last check prove that the second call filled the
    // clipboard again, even though no browser opened.
    copied.clear();
    EXPECT_EQ(exporter.exportToDocs(fixtureNote()), NoteExporter::DocsOutcome::cannotOpen);
    EXPECT_FALSE(copied.isEmpty());
}

}  // namespace

}  // namespace quillora::test
