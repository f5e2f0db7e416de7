// One note's text and Markdown exports, byte for byte, their file names, and what
// becomes of the files of notes in locked projects.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "core/services/notes/note_export_text.h"
#include "core/services/notes/note_exporter.h"
#include "l10n/l10n_delegate.h"
#include "support/task_waiter.h"

namespace quillora::test {

namespace {

// Opens the golden without text translation, so line endings count in the comparison. A missing
// golden is reported by name, but the test goes on and compares with empty bytes.
QByteArray golden(const QString& name) {
    QFile file(QStringLiteral(QUILLORA_SOURCE_DIR "/tests/core/services/notes/goldens/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A note as a person writing in the language would record it.
VoiceNote fixtureNote(const QString& code = QStringLiteral("sk")) {
    VoiceNote note;
    note.id = QStringLiteral("n");
    note.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5, 41));
    note.duration = std::chrono::seconds(65);
    // Every code other than "en" gets the Slovak texts, so the German and Chinese exports below
    // carry a Slovak body under their own labels.
    const bool english = code == QLatin1String("en");
    note.title = english ? QStringLiteral("Standup 🎙") : QStringLiteral("Porada 🎙");
    note.summary = english ? QStringLiteral("Short summary") : QStringLiteral("Krátky súhrn");
    note.transcript = english ? QStringLiteral("First line\nSecond line") : QStringLiteral("Prvý riadok\nDruhý riadok");
    return note;
}

// Leaves the title unset, so a test can add the one property it is about. Until then the export
// has to build a heading from createdAt, such as "Voice Note 9:05".
VoiceNote minimalNote() {
    VoiceNote note;
    note.id = QStringLiteral("m");
    note.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, 5));
    // Present but empty texts count as absent.
    note.summary = QString();
    note.transcript = QString();
    return note;
}

// The labels follow the language the file is written in; everything else is the same.
TEST(NoteExportText, MatchesTheGoldenFilesByteForByteInEachLanguage) {
    for (const QString& code : {QStringLiteral("sk"), QStringLiteral("en")}) {
        SCOPED_TRACE(code.toStdString());
        const L10n texts = lookupL10n(code);
        EXPECT_EQ(NoteExportText::generatePlainText(fixtureNote(code), texts).toUtf8(), golden("note_export_" + code + ".txt"));
        EXPECT_EQ(NoteExportText::generateMarkdown(fixtureNote(code), texts).toUtf8(), golden("note_export_" + code + ".md"));
        EXPECT_EQ(NoteExportText::generatePlainText(minimalNote(), texts).toUtf8(),
                  golden("note_export_minimal_" + code + ".txt"));
        EXPECT_EQ(NoteExportText::generateMarkdown(minimalNote(), texts).toUtf8(),
                  golden("note_export_minimal_" + code + ".md"));
    }
}

// No label of another language slips into an export written in German or Chinese.
TEST(NoteExportText, LabelsComeFromTheChosenLanguage) {
    // The fixture's body is Slovak here, so a label picked by the note's own language instead of
    // the chosen one would show up as one of these.
    const L10n slovak = lookupL10n(QStringLiteral("sk"));
    for (const QString& code : {QStringLiteral("de"), QStringLiteral("zh")}) {
        const L10n texts = lookupL10n(code);
        for (const QString& out : {NoteExportText::generatePlainText(fixtureNote(), texts),
                                   NoteExportText::generateMarkdown(fixtureNote(), texts)}) {
            for (const QString& label : {texts.exportDateLabel(), texts.exportDurationLabel(),
                                         texts.exportSummaryHeading(), texts.exportTranscriptHeading()})
                EXPECT_TRUE(out.contains(label)) << code.toStdString() << ": " << label.toStdString();
            for (const QString& label : {slovak.exportDateLabel(), slovak.exportDurationLabel(),
                                         slovak.exportSummaryHeading()})
                EXPECT_FALSE(out.contains(label)) << code.toStdString() << ": " << label.toStdString();
        }
    }
}

// A note without a title is headed as its page names it, in the file's language: typed
// text as a text note, a recording as a voice note.
TEST(NoteExportText, AnUntitledNoteIsHeadedAsItsPageNamesIt) {
    const struct {
        bool typed;
        const char* language;
        const char* heading;
    } cases[] = {
        {true, "en", "Text note 9:05"},
        {true, "de", "Textnotiz 9:05"},
        {true, "fr", "Note texte 9:05"},
        {false, "en", "Voice Note 9:05"},
        {false, "de", "Sprachnotiz 9:05"},
    };
    for (const auto& c : cases) {
        VoiceNote note = minimalNote();
        // The provider alone tells a typed note from a recording; the two are otherwise identical,
        // so within one language the different heading comes from this value.
        if (c.typed) note.transcriptionProvider = QString::fromLatin1(kTextNoteProvider);
        const L10n texts = lookupL10n(c.language);
        const QString heading = QString::fromUtf8(c.heading);
        EXPECT_EQ(NoteExportText::generatePlainText(note, texts).section('\n', 0, 0), heading) << c.language;
        EXPECT_EQ(NoteExportText::generateMarkdown(note, texts).section('\n', 0, 0), "# " + heading) << c.language;
    }
}

// The count is that of QString::size, not of visible characters or columns. The microphone lies
// outside the basic plane and takes a surrogate pair, hence 2; the two kanji take one unit each
// and also give 2, however wide they are drawn.
TEST(NoteExportText, TheUnderlineCountsUtf16UnitsOfTheTitle) {
    const struct {
        QString title;
        int equals;
    } cases[] = {{"Ab", 2}, {"Poznámka", 8}, {"🎙", 2}, {"会議", 2}};
    for (const auto& c : cases) {
        VoiceNote note = minimalNote();
        note.title = c.title;
        const QStringList lines = NoteExportText::generatePlainText(note, lookupL10n(QStringLiteral("en"))).split('\n');
        EXPECT_EQ(lines.at(1), QString(c.equals, '=')) << c.title.toStdString();
    }
}

// Other characters are dropped, not replaced. In "Poznámka č. 2" the á, the č and the full stop go
// while both blanks stay, giving two blanks before the 2. A title of Japanese alone leaves
// nothing, so the name begins with the underscore.
TEST(NoteExportText, TheFileNameKeepsOnlyAsciiWordCharactersBlanksAndHyphens) {
    // This stamp ends the name and is separate from createdAt, which supplies the time in an
    // untitled note's heading: "Voice Note 9:05" loses its colon and becomes "Voice Note 905".
    const qint64 ms = 1772870700000;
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
    // Slashes and dots of a title are dropped too, so "../etc/passwd" yields one plain file name
    // and not a path; only the dot before the extension remains.
    for (const auto& c : cases) {
        VoiceNote note = minimalNote();
        note.title = c.title;
        EXPECT_EQ(NoteExportText::fileName(note, c.extension, ms), c.expected);
    }
}

// Stands in for the platform with callbacks that record what the exporter hands over. They capture
// this, so an exporter must not outlive the fixture. They read the flags when called, so a test
// may flip shareFails or browserAvailable after building the exporter.
class NoteExporterTest : public ::testing::Test {
protected:
    NoteExporter::Platform platform() {
        NoteExporter::Platform p;
        // The parameters are taken by value because a coroutine keeps its own copies of those,
        // while a reference could dangle after a suspension. The captured this lives in the
        // closure, which must last until the task ends.
        p.shareFile = [this](QString path, QString subject) -> QCoro::Task<QStringList> {
            shared << path;
            // The bytes are read during the share, since a locked note's file is deleted by the
            // time the test can look.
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

// The file name loses the emoji of "Porada 🎙" but not the blank before it, hence "Porada _"; the
// subject keeps the title whole. The false marks the note as not locked, and its file is still
// there after the share.
TEST_F(NoteExporterTest, AFileIsWrittenToTheTemporaryFolderAndShared) {
    NoteExporter exporter(platform());
    const QStringList saved = TaskWaiter::wait(exporter.exportAsFile(fixtureNote(), "md", false, lookupL10n("sk")));
    EXPECT_EQ(saved, savedTo) << "the page names where the share sheet saved it";
    const QString path = temp.filePath("Porada _1772870700000.md");
    EXPECT_EQ(shared, QStringList{path});
    EXPECT_EQ(subjects, QStringList{"Porada 🎙"});
    EXPECT_EQ(fileBytes(path), golden("note_export_sk.md"));
}

TEST_F(NoteExporterTest, AnUntitledTypedNoteIsSharedUnderItsPagesTitle) {
    VoiceNote typed = minimalNote();
    typed.transcriptionProvider = QString::fromLatin1(kTextNoteProvider);
    NoteExporter exporter(platform());
    TaskWaiter::wait(exporter.exportAsFile(typed, "md", false, lookupL10n("de")));
    EXPECT_EQ(subjects, QStringList{"Textnotiz 9:05"});
}

TEST_F(NoteExporterTest, ALockedNotesFileIsGoneOnceTheShareSheetIsDoneAlsoAfterAFailure) {
    NoteExporter exporter(platform());
    TaskWaiter::wait(exporter.exportAsFile(fixtureNote(), "txt", true, lookupL10n("sk")));
    const QString path = temp.filePath("Porada _1772870700000.txt");
    EXPECT_EQ(shared, QStringList{path});
    EXPECT_EQ(sharedBytes, golden("note_export_sk.txt"));
    EXPECT_FALSE(QFile::exists(path));
    // With the last locked file gone, its registry goes too, so nothing is left for the next start
    // to purge.
    EXPECT_FALSE(QFile::exists(temp.filePath("registry/locked_exports.txt")));

    shareFails = true;
    // The error still reaches the caller and the file is deleted all the same, so the cleanup has
    // to run on the failing path as well.
    EXPECT_THROW(TaskWaiter::wait(exporter.exportAsFile(fixtureNote(), "md", true, lookupL10n("sk"))), std::runtime_error);
    EXPECT_FALSE(QFile::exists(temp.filePath("Porada _1772870700000.md")));
}

// The purge works from the registry alone: UTF-8 text with one path per line. The unrelated file
// lies in the same folder but is not listed, so sweeping the whole folder would fail this test.
TEST_F(NoteExporterTest, LockedExportsLeftByACrashAreDeletedAtTheNextStart) {
    const QString registry = temp.filePath("registry/locked_exports.txt");
    const QString leftover = temp.filePath("Secret_1.txt");
    const QString unrelated = temp.filePath("Other_2.txt");
    for (const QString& path : {leftover, unrelated}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text");
    }
    // This test never calls platform(), which makes the folder in the others, so it has to do that
    // itself.
    QDir().mkpath(temp.filePath("registry"));
    QFile list(registry);
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The second entry names a file that does not exist; it must not keep the purge from finishing
    // and removing the registry.
    list.write((leftover + "\n" + temp.filePath("already_gone.txt") + "\n").toUtf8());
    // Closing writes the buffered list to disk; until then the purge could read an empty registry.
    list.close();

    NoteExporter::purgeLeftovers(registry);
    EXPECT_FALSE(QFile::exists(leftover));
    EXPECT_TRUE(QFile::exists(unrelated));
    EXPECT_FALSE(QFile::exists(registry));
}

TEST_F(NoteExporterTest, TheOnlineDocumentGetsThePlainTextOnTheClipboard) {
    NoteExporter exporter(platform());
    EXPECT_EQ(exporter.exportToDocs(fixtureNote("en"), lookupL10n("en")), NoteExporter::DocsOutcome::opened);
    EXPECT_EQ(copied.toUtf8(), golden("note_export_en.txt"));
    EXPECT_EQ(opened.path(), "/document/create");
    EXPECT_EQ(opened.scheme(), "https");

    // The text is copied even when the browser cannot be opened. Clearing the record first keeps
    // the earlier copy from passing for this one.
    browserAvailable = false;
    copied.clear();
    EXPECT_EQ(exporter.exportToDocs(fixtureNote("en"), lookupL10n("en")), NoteExporter::DocsOutcome::cannotOpen);
    EXPECT_FALSE(copied.isEmpty());
}

}  // namespace

}  // namespace quillora::test
