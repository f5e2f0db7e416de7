// What the share sheet receives for notes with and without texts and recordings.
#include "core/helpers/share_utils.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/helpers/desktop_share_sheet.h"
#include "core/helpers/share_exception.h"
#include "core/helpers/share_intent_service.h"
#include "core/helpers/share_sheet.h"
#include "fakes/scripted_save_file_dialog.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n_delegate.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

// One call to the share sheet. A text leaves `files` empty and files leave `text` empty, so a test
// can tell which of the two ways was taken.
struct Shared {
    QString text;  // empty for files
    QStringList files;
    QString subject;
};

// Stands in for the system's sheet and keeps each call in order, finishing at once without showing
// anything.
class RecordingShareSheet : public ShareSheet {
public:
    QCoro::Task<void> shareText(QString text, QString subject) override {
        shared.append({text, {}, subject});
        co_return;
    }
    QCoro::Task<QStringList> shareFiles(QStringList paths, QString subject) override {
        shared.append({{}, paths, subject});
        // No saved paths are reported; tests using this sheet look at `shared`, not at the
        // returned list.
        co_return QStringList();
    }
    QList<Shared> shared;
};

class ShareUtilsTest : public ::testing::Test {
protected:
    // `ShareUtils` holds the sheet statically, so each test installs its own and `TearDown` clears
    // it. Derived fixtures that replace `SetUp` still rely on this `TearDown`.
    void SetUp() override { ShareUtils::setShareSheet(sheet); }
    void TearDown() override { ShareUtils::setShareSheet(nullptr); }

    // Creates a real file of five bytes in the test's own folder, since sharing checks that the
    // recording exists. The `QFile` closes when it goes out of scope, so the content is on the
    // disk before a caller uses the path.
    QString recording(const QString& name) {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
        return path;
    }
    // Texts and audio are optional so that a missing value (`nullopt`) and a present but empty one
    // (`""`) can be tested apart.
    static VoiceNote note(const QString& title, std::optional<QString> transcript, std::optional<QString> summary,
                          std::optional<QString> audio = std::nullopt) {
        VoiceNote n;
        n.id = title;
        n.title = title;
        n.transcript = std::move(transcript);
        n.summary = std::move(summary);
        n.audioPath = std::move(audio);
        n.createdAt = QDateTime(QDate(2026, 5, 4), QTime(9, 7));
        return n;
    }
    // Runs a share that should fail and answers the Slovak wording, which shows that the text
    // follows the chosen language. A share that succeeds answers a marker no message equals, so
    // the caller's comparison fails readably. Other exception types pass through and fail the
    // test.
    QString shareFailure(QCoro::Task<QStringList> task) {
        try {
            awaitTask(std::move(task));
        } catch (const ShareException& e) {
            // Shown by its cause in the language of the screen; the English wording goes to logs.
            EXPECT_EQ(e.message(), e.text(lookupL10n("en")));
            return e.text(lookupL10n("sk"));
        }
        return QStringLiteral("<no failure>");
    }

    QTemporaryDir dir;
    // The fixture keeps its own share of the sheet to read the recorded calls after `ShareUtils`
    // has used it.
    std::shared_ptr<RecordingShareSheet> sheet = std::make_shared<RecordingShareSheet>();
};

}  // namespace

// The wanted kind of text comes first, then the other kind, and the recording only when neither
// has any content.
TEST_F(ShareUtilsTest, OneNoteTable) {
    const QString audio = recording("a.m4a");
    struct Case {
        const char* name;
        VoiceNote note;
        QString contentType;
        QString text;  // empty: the recording
    };
    // Blankness is judged without surrounding white space, yet the text is sent untouched: `"
    // spoken \n"` goes out with its spaces and line break, while `"  \n"` counts as nothing and
    // gives way to `"sum"`.
    const QList<Case> cases = {
        {"transcript first", note("T", " spoken \n", "sum"), "transcript", " spoken \n"},
        {"summary first", note("T", "spoken", "sum"), "summary", "sum"},
        {"summary wanted, none there", note("T", "spoken", std::nullopt), "summary", "spoken"},
        {"summary wanted, empty", note("T", "spoken", ""), "summary", "spoken"},
        {"blank transcript falls to the summary", note("T", "  \n", "sum"), "transcript", "sum"},
        {"unknown type behaves as transcript", note("T", "spoken", "sum"), "markdown", "spoken"},
        {"no texts: the recording", note("T", " ", std::nullopt, audio), "summary", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The one sheet serves all cases; without clearing it, the size check below would fail
        // from the second case on.
        sheet->shared.clear();
        awaitTask(ShareUtils::shareNote(c.note, c.contentType));
        ASSERT_EQ(sheet->shared.size(), 1);
        EXPECT_EQ(sheet->shared[0].text, c.text);
        EXPECT_EQ(sheet->shared[0].subject, "T");
        if (c.text.isEmpty()) { EXPECT_EQ(sheet->shared[0].files, QStringList{audio}); }
    }
}

TEST_F(ShareUtilsTest, AnUntitledNoteIsSubjectedByItsTime) {
    VoiceNote untitled = note("x", "spoken", std::nullopt);
    // The title has to be absent for this path; the subject then comes from `displayTitle()`.
    untitled.title.reset();
    awaitTask(ShareUtils::shareNote(untitled, "transcript"));
    EXPECT_EQ(sheet->shared.at(0).subject, untitled.displayTitle());
    EXPECT_TRUE(sheet->shared.at(0).subject.startsWith("Voice Note "));
}

TEST_F(ShareUtilsTest, RecordingFailures) {
    // With neither text present, sharing falls through to the recording, and it is the missing
    // recording that gets reported.
    EXPECT_EQ(shareFailure(ShareUtils::shareNote(note("T", std::nullopt, std::nullopt), "summary")),
              "Poznámka nemá audio súbor");
    // An empty path counts as no recording, while a path that leads to no file gets the other
    // message below.
    EXPECT_EQ(shareFailure(ShareUtils::shareNoteAudio(note("T", "x", "y", ""))), "Poznámka nemá audio súbor");
    EXPECT_EQ(shareFailure(ShareUtils::shareNoteAudio(note("T", "x", "y", dir.filePath("gone.m4a")))),
              "Audio súbor neexistuje");
    EXPECT_EQ(shareFailure(ShareUtils::shareNoteAudio(note("T", "x", "y", dir.path()))), "Audio súbor neexistuje")
        << "a folder is not a recording";
    // Every failure above was found before the sheet was called, so nothing was half shared.
    EXPECT_TRUE(sheet->shared.isEmpty());
    EXPECT_EQ(ShareException("boom").toString(), "ShareException: boom");
}

TEST_F(ShareUtilsTest, SeveralNotesWithTextsGoAsOneText) {
    // Each note falls back by itself. Second has a blank transcript and Third no summary, so they
    // give `s2` and `three` whichever kind is asked for; only First changes, between `one` and
    // `s1`.
    const QList<VoiceNote> notes = {note("First", "one", "s1"), note("Second", " ", "s2"),
                                    note("Third", "three", std::nullopt)};
    awaitTask(ShareUtils::shareNotes(notes, "transcript", lookupL10n("sk")));
    awaitTask(ShareUtils::shareNotes(notes, "summary", lookupL10n("en")));
    ASSERT_EQ(sheet->shared.size(), 2);
    // The separator stands between notes only, not after the last, and each text follows its title
    // on a new line.
    EXPECT_EQ(sheet->shared[0].text, "📝 First\none\n\n---\n\n📝 Second\ns2\n\n---\n\n📝 Third\nthree");
    EXPECT_EQ(sheet->shared[1].text, "📝 First\ns1\n\n---\n\n📝 Second\ns2\n\n---\n\n📝 Third\nthree");
    // The count in the subject is put in the language passed to `shareNotes`.
    EXPECT_EQ(sheet->shared[0].subject, "Quillora - 3 poznámky");
    EXPECT_EQ(sheet->shared[1].subject, "Quillora - 3 notes");
}

// A single note without any text turns the whole list into recordings, even though other notes
// have texts.
TEST_F(ShareUtilsTest, OneNoteWithoutTextSendsTheRecordingsInstead) {
    const QString a = recording("a.m4a");
    const QString b = recording("b.m4a");
    // B is the note that forces recordings. C names a file that does not exist and D has no audio;
    // both are left out without an error, so two files go and the subject says 2, not 4.
    const QList<VoiceNote> notes = {note("A", "has text", "sum", a), note("B", "   ", std::nullopt, b),
                                    note("C", std::nullopt, std::nullopt, dir.filePath("missing.m4a")),
                                    note("D", "text, no audio", std::nullopt)};
    awaitTask(ShareUtils::shareNotes(notes, "transcript", lookupL10n("de")));
    ASSERT_EQ(sheet->shared.size(), 1);
    EXPECT_TRUE(sheet->shared[0].text.isEmpty()) << "no note's text goes along";
    EXPECT_EQ(sheet->shared[0].files, (QStringList{a, b}));
    EXPECT_EQ(sheet->shared[0].subject, "Quillora - 2 Notizen");

    // X has no text, so recordings are wanted, but neither note has one. Leaving notes out is
    // accepted only while at least one file remains.
    const QList<VoiceNote> silent = {note("X", std::nullopt, std::nullopt), note("Y", "y", std::nullopt)};
    EXPECT_EQ(shareFailure(ShareUtils::shareNotes(silent, "transcript", lookupL10n("sk"))), "Žiadne audio súbory na zdieľanie");
}

TEST_F(ShareUtilsTest, EmptyAndSingleLists) {
    // An empty list is no error: the task ends normally and the sheet is not called.
    awaitTask(ShareUtils::shareNotes({}, "transcript", lookupL10n("en")));
    EXPECT_TRUE(sheet->shared.isEmpty());
    // A list of one takes the path of a single note: no title line before the text, and the title
    // itself as subject. The missing summary falls back to the transcript here too.
    awaitTask(ShareUtils::shareNotes({note("Only", "text", std::nullopt)}, "summary", lookupL10n("en")));
    ASSERT_EQ(sheet->shared.size(), 1);
    EXPECT_EQ(sheet->shared[0].text, "text");
    EXPECT_EQ(sheet->shared[0].subject, "Only") << "shared as one note";
}

// On this desktop a text goes to the clipboard, and a file is saved where the user chooses:
// the dialog opens in the documents folder with the file's own name.
class DesktopShareSheetTest : public ShareUtilsTest {
protected:
    void SetUp() override {
        // This folder lies outside `dir` and outlives a test, so files saved earlier would
        // otherwise turn up in the directory listings below.
        QDir(documents()).removeRecursively();
        ShareUtils::setShareSheet(desktop);
    }
    static QString documents() { return QDir::homePath() + QStringLiteral("/Documents"); }
    // The marker keeps a file that cannot be opened apart from one that is empty.
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Declared before `desktop`, which is built from it: members are initialised in the order of
    // their declaration. The tests script `answers` and read `requests` here while the sheet uses
    // the dialog.
    ScriptedSaveFileDialog dialog;
    std::shared_ptr<DesktopShareSheet> desktop = std::make_shared<DesktopShareSheet>(dialog);
};

TEST_F(DesktopShareSheetTest, ATextGoesToTheClipboardWithoutADialog) {
    awaitTask(ShareUtils::shareNote(note("T", "hello there", std::nullopt), "transcript"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "hello there");
    EXPECT_TRUE(dialog.requests.isEmpty());
}

TEST_F(DesktopShareSheetTest, ARecordingIsCopiedWhereTheUserChoseAndTheOriginalStays) {
    const QString original = recording("2026-05-04_0907.m4a");
    // No answer is scripted, and the dialog then accepts the suggested folder and name, as the
    // saved path below shows.
    const QStringList saved = awaitTask(ShareUtils::shareNoteAudio(note("T", std::nullopt, std::nullopt, original)));

    ASSERT_EQ(dialog.requests.size(), 1);
    EXPECT_EQ(dialog.requests[0].folder, documents());
    EXPECT_EQ(dialog.requests[0].fileName, "2026-05-04_0907.m4a");
    EXPECT_EQ(saved, QStringList{documents() + "/2026-05-04_0907.m4a"});
    EXPECT_EQ(bytesOf(saved[0]), "audio");
    // The recording is copied, not moved: the note still needs its file.
    EXPECT_EQ(bytesOf(original), "audio");
}

TEST_F(DesktopShareSheetTest, AFileTheUserChoseToReplaceIsReplaced) {
    const QString chosen = dir.filePath("kept-name.m4a");
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Longer than the new content on purpose, 24 bytes against 5: writing over it without
    // truncating would leave a tail after `audio`.
    old.write("an older and longer file");
    old.close();
    dialog.answers = {chosen};

    const QStringList saved = awaitTask(ShareUtils::shareFile(recording("new.m4a"), "Subject"));
    EXPECT_EQ(saved, QStringList{chosen});
    EXPECT_EQ(bytesOf(chosen), "audio");
    // No `.part` file may stay beside the finished one.
    EXPECT_FALSE(QFile::exists(chosen + ".part"));
}

TEST_F(DesktopShareSheetTest, CancellingWritesNothingMoreAndAnswersOnlyWhatWasSaved) {
    // `nullopt` is the user closing the dialog without choosing. That is no error: the answer is
    // an empty list.
    dialog.answers = {std::nullopt};
    EXPECT_TRUE(awaitTask(ShareUtils::shareFile(recording("a.m4a"), "Subject")).isEmpty());
    EXPECT_TRUE(QDir(documents()).entryList(QDir::Files).isEmpty());

    // Several recordings: one dialog each; a cancel ends the sharing there.
    dialog.answers = {std::optional<QString>(documents() + "/first.m4a"), std::nullopt};
    // None of these has a text, so the list goes as recordings and each needs a place of its own.
    const QList<VoiceNote> notes = {note("A", std::nullopt, std::nullopt, recording("a.m4a")),
                                    note("B", std::nullopt, std::nullopt, recording("b.m4a")),
                                    note("C", std::nullopt, std::nullopt, recording("c.m4a"))};
    const QStringList saved = awaitTask(ShareUtils::shareNotes(notes, "transcript", lookupL10n("en")));
    // What was saved before the cancel stays and is reported; the third recording is not offered
    // any more.
    EXPECT_EQ(saved, QStringList{documents() + "/first.m4a"});
    EXPECT_EQ(dialog.requests.size(), 3) << "the cancelled one before, then two for the list";
    EXPECT_EQ(QDir(documents()).entryList(QDir::Files), QStringList{"first.m4a"});
}

TEST_F(DesktopShareSheetTest, APlaceThatCannotBeWrittenFailsAndLeavesNoPartOfTheFile) {
    // The parent folder does not exist, so no file can be created there. Unlike a cancel, this has
    // to reach the caller as an exception.
    const QString unwritable = dir.filePath("no-such-folder/a.m4a");
    dialog.answers = {unwritable};
    EXPECT_THROW(awaitTask(ShareUtils::shareFile(recording("a.m4a"), "Subject")), std::runtime_error);
    EXPECT_FALSE(QFile::exists(unwritable));
    EXPECT_FALSE(QFile::exists(unwritable + ".part"));
}

TEST(ShareIntentServiceTest, ThePendingListIsHandedOutOnce) {
    ShareIntentService& service = ShareIntentService::instance();
    // Before anything is added the service hands out an empty list, which differs from `nullopt`,
    // the answer once the list has been taken. This holds only while nothing else in the process
    // has used the singleton first.
    EXPECT_EQ(service.getPendingFiles(), QStringList());
    EXPECT_EQ(service.getPendingFiles(), std::nullopt);
    // Adding after a hand-out makes a list pending again, for one more taking.
    service.addPendingFiles({"/tmp/a.m4a"});
    EXPECT_EQ(service.getPendingFiles(), QStringList{"/tmp/a.m4a"});
    EXPECT_EQ(service.getPendingFiles(), std::nullopt);
    // Disposing does not replace the singleton: the address stays the same.
    service.dispose();
    EXPECT_EQ(&ShareIntentService::instance(), &service);
}

}  // namespace quillora::test
