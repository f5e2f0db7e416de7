/*
 * Runs the note queries against a TestDatabase and checks lists, counts, field updates, trash and
 * restore, deletion and text search. Rows go in through add() or raw SQL, awaitTask() waits for
 * the call under test, and the result is compared as an ordered list of ids or by reading the row
 * back. Each test has its own database, and a fixture shares one only between its set-up, helpers
 * and test body. The FtsQueryEscape tests use no database, because they check static functions
 * that turn typed text into a match expression.
 */
#include <gtest/gtest.h>

#include "core/database/daos/notes_dao.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

// The tests fill this by position, as in {"work-new", 300, false, false, "work"}, so the field
// order is part of its use: swapping the two flags would still compile and change every row. With
// only an id it describes a live inbox note, because an empty project means the inbox.
struct NoteSpec {
    QString id;
    qint64 recordedAt = 1000;
    bool pinned = false;
    bool archived = false;
    std::optional<QString> project{};
    std::optional<qint64> trashedAt{};
    QString title = "Untitled";
};

// Writes the row straight into the table, so a test can set up a state that would otherwise take
// several calls, such as a note already in the trash. The spec is captured by copy, so the
// callback holds no reference to the caller's temporary.
void add(TestDatabase& t, const NoteSpec& n) {
    t.sync([n](const SqlConnection& c) {
        NotesCompanion row = NotesCompanion::insert(n.id);
        row.recordedAt = QDateTime::fromSecsSinceEpoch(n.recordedAt);
        row.isPinned = n.pinned;
        row.isArchived = n.archived;
        row.projectId = n.project;
        row.title = n.title;
        if (n.trashedAt) row.trashedAt = QDateTime::fromSecsSinceEpoch(*n.trashedAt);
        c.insert(AppDatabase::notes(), row);
    });
}

// Keeps the order of the rows, so comparing the result checks sorting as well as membership.
QStringList ids(const QList<Note>& notes) {
    QStringList out;
    for (const auto& n : notes) out << n.id;
    return out;
}

// Dereferences the result unchecked, so the id must belong to an existing row.
Note noteById(TestDatabase& t, const QString& id) { return *awaitTask(t.db().getNoteById(id)); }

// Looks up by type and id together, since the same id may occur under different entity types. The
// result is empty when nothing was recorded, which lets the tests use it as a condition.
std::optional<SyncTombstone> tombstone(TestDatabase& t, const QString& type, const QString& id) {
    return t.sync([type, id](const SqlConnection& c) {
        return c.selectOne(AppDatabase::syncTombstones(),
                           "SELECT * FROM sync_tombstones WHERE entity_type = ? AND entity_id = ?", {type, id});
    });
}

class NoteLists : public ::testing::Test {
protected:
    void SetUp() override {
        add(t, {"inbox-old", 100});
        // The oldest note of all, so it can lead the active list only if the pin ranks before the
        // time.
        add(t, {"inbox-pinned", 50, true});
        add(t, {"work-new", 300, false, false, "work"});
        add(t, {"work-archived", 400, false, true, "work"});
        add(t, {"trashed-early", 500, false, false, "system-trash-project", 10});
        // Archived and trashed at once: it must appear among the trashed notes and stay out of the
        // archived list.
        add(t, {"trashed-late", 600, false, true, "system-trash-project", 20});
    }
    TestDatabase t;
};

TEST_F(NoteLists, EachListHasItsRowsInItsOrder) {
    struct Case {
        const char* name;
        QList<Note> rows;
        QStringList expected;
    };
    // Active and project lists put pinned notes first and then go from newest to oldest, while
    // "all" goes by time alone and so ends with the pinned note at 50. "all" includes archived
    // notes, and only "global" adds trashed ones. The limit of "after 100" is exclusive: the note
    // recorded at exactly 100 is left out, 300 and 400 are in, and the trashed 500 and 600 are
    // not.
    const QList<Case> cases{
        {"active", awaitTask(t.db().getActiveNotes()), {"inbox-pinned", "work-new", "inbox-old"}},
        {"inbox", awaitTask(t.db().getNotesByProject(std::nullopt)), {"inbox-pinned", "inbox-old"}},
        {"project", awaitTask(t.db().getNotesByProject(QString("work"))), {"work-new"}},
        {"all", awaitTask(t.db().getAllNotes()), {"work-archived", "work-new", "inbox-old", "inbox-pinned"}},
        {"archived", awaitTask(t.db().getArchivedNotes()), {"work-archived"}},
        {"trashed", awaitTask(t.db().getTrashedNotes()), {"trashed-late", "trashed-early"}},
        {"global", awaitTask(t.db().getAllNotesGlobal()),
         {"trashed-late", "trashed-early", "work-archived", "work-new", "inbox-old", "inbox-pinned"}},
        {"after 100", awaitTask(t.db().getNotesCreatedAfter(QDateTime::fromSecsSinceEpoch(100))),
         {"work-archived", "work-new"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ids(c.rows), c.expected) << c.name;
    // The counts follow the same filters as the lists, so "work" has one note here although an
    // archived one also belongs to it.
    EXPECT_EQ(awaitTask(t.db().countNotesByProject(std::nullopt)), 2);
    EXPECT_EQ(awaitTask(t.db().countNotesByProject(QString("work"))), 1);
    // One pass for every project: archived and trashed notes do not count, the inbox is no
    // project, and a project whose notes are all in the trash is absent.
    EXPECT_EQ(awaitTask(t.db().countNotesPerProject()), (QHash<QString, int>{{"work", 1}}));
    EXPECT_EQ(awaitTask(t.db().countTrashedNotes()), 2);
    EXPECT_EQ(awaitTask(t.db().countArchivedNotes()), 1);
}

TEST_F(NoteLists, UnfilteredProjectNotesIncludeArchivedAndTrashedOnes) {
    // Trashing replaces the project id with that of the trash project, so from here on the note
    // can be tied to "work" only through its previous project.
    awaitTask(t.db().moveNoteToTrash("work-new"));
    QStringList found = ids(awaitTask(t.db().getAllNotesByProjectUnfiltered("work")));
    // Sorted so that the check does not depend on the order in which the query returns rows.
    found.sort();
    EXPECT_EQ(found, (QStringList{"work-archived", "work-new"}));
}

TEST(NoteUpdates, OnlyTheGivenFieldsAndTheUpdateTimeChange) {
    TestDatabase t;
    add(t, {"n", 100, false, false, "p"});
    // The old time makes a later stamp visible, and the cleaned transcript is there to be dropped
    // further down.
    t.execute("UPDATE notes SET transcript_clean = 'old clean', updated_at = 5");
    const Note before = noteById(t, "n");

    // An update without fields still touches the row: it reports one changed row and moves the
    // update time.
    EXPECT_EQ(awaitTask(t.db().updateNoteFields("n", {})), 1);
    Note after = noteById(t, "n");
    EXPECT_EQ(after.updatedAt, t.now());
    // With the old time put back, one comparison of whole notes covers the remaining fields.
    after.updatedAt = before.updatedAt;
    EXPECT_EQ(after, before);

    // When a value and its clear flag are both set, the flag wins, so neither "q" nor the path may
    // be stored.
    NoteFieldsUpdate both;
    both.projectId = QString("q");
    both.clearProjectId = true;
    both.audioPath = QString("/x.m4a");
    both.clearAudioPath = true;
    awaitTask(t.db().updateNoteFields("n", both));
    EXPECT_FALSE(noteById(t, "n").projectId);
    EXPECT_FALSE(noteById(t, "n").audioPath);

    // A new raw transcript must not stay hidden behind an older cleaned one.
    NoteFieldsUpdate transcript;
    transcript.transcriptRaw = QString("new words");
    awaitTask(t.db().updateNoteFields("n", transcript));
    EXPECT_EQ(noteById(t, "n").transcriptRaw, "new words");
    EXPECT_FALSE(noteById(t, "n").transcriptClean);

    // The result is the number of changed rows, so an unknown id gives 0 and not an error.
    EXPECT_EQ(awaitTask(t.db().updateNoteFields("missing", transcript)), 0);
}

TEST(NoteTrash, TrashAndRestoreRememberThePreviousPlace) {
    TestDatabase t;
    // Only "work" gets a project row. The project "deleted" used below has none, which is what
    // sends its note to the inbox on restore.
    t.execute("INSERT INTO projects (id, name) VALUES ('work', 'Work')");
    add(t, {"in-work", 1, false, false, "work"});
    add(t, {"archived-inbox", 2, false, true});
    add(t, {"gone-project", 3, false, false, "deleted"});

    awaitTask(t.db().moveNoteToTrash("in-work"));
    Note trashed = noteById(t, "in-work");
    EXPECT_EQ(trashed.projectId, "system-trash-project");
    EXPECT_EQ(trashed.previousProjectId, "work");
    EXPECT_EQ(trashed.trashedAt, t.now());
    // Trashing again keeps the project the note came from.
    awaitTask(t.db().moveNoteToTrash("in-work"));
    EXPECT_EQ(noteById(t, "in-work").previousProjectId, "work");
    awaitTask(t.db().restoreNoteFromTrash("in-work"));
    Note restored = noteById(t, "in-work");
    EXPECT_EQ(restored.projectId, "work");
    // Both trash fields must be empty after a restore; a leftover in either one fails the check.
    EXPECT_FALSE(restored.trashedAt || restored.previousProjectId);

    // An inbox note has no project to remember, so it returns to an empty project, and its
    // archived flag survives the round trip.
    awaitTask(t.db().moveNoteToTrash("archived-inbox"));
    awaitTask(t.db().restoreNoteFromTrash("archived-inbox"));
    EXPECT_FALSE(noteById(t, "archived-inbox").projectId);
    EXPECT_TRUE(noteById(t, "archived-inbox").isArchived);

    awaitTask(t.db().moveNoteToTrash("gone-project"));
    awaitTask(t.db().restoreNoteFromTrash("gone-project"));
    EXPECT_FALSE(noteById(t, "gone-project").projectId);

    EXPECT_NO_THROW(awaitTask(t.db().restoreNoteFromTrash("missing")));
}

TEST(NoteDeletion, DeletesLinksAndTasksAndLeavesTombstones) {
    TestDatabase t;
    add(t, {"n"});
    add(t, {"other"});
    // The second link belongs to another note and must survive, which is why one row is expected
    // below.
    t.execute("INSERT INTO note_tags (note_id, tag_id) VALUES ('n', 't'), ('other', 't')");
    t.execute("INSERT INTO tasks (id, note_id, title) VALUES ('k', 'n', 'Call')");
    EXPECT_EQ(awaitTask(t.db().deleteNote("n")), 1);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM note_tags")), 1);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM tasks")), 0);
    EXPECT_TRUE(tombstone(t, "note", "n"));
    // Only the note itself leaves a tombstone. The task and the tag link that go with it leave
    // none, under the link's key of note id, colon and tag id.
    EXPECT_FALSE(tombstone(t, "task", "k"));
    EXPECT_FALSE(tombstone(t, "note_tag", "n:t"));

    // Nothing is deleted for an unknown id, yet its tombstone is still written.
    EXPECT_EQ(awaitTask(t.db().deleteNote("never")), 0);
    EXPECT_TRUE(tombstone(t, "note", "never"));
}

TEST(NoteDeletion, ARepeatedTombstoneIsRenewedAndUnsynced) {
    TestDatabase t;
    awaitTask(t.db().recordTombstone("note", "n"));
    // Marks the tombstone as synced, so that recording it again has something to reset.
    t.execute("UPDATE sync_tombstones SET synced_at = 99");
    // Without moving the clock, the renewed time would equal the first one and prove nothing.
    t.advance(60);
    // "n" is already recorded and "m" is new, so the table ends with two rows, not three.
    awaitTask(t.db().recordTombstones("note", {"n", "m"}));
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM sync_tombstones")), 2);
    const auto renewed = tombstone(t, "note", "n");
    EXPECT_EQ(renewed->deletedAt, t.now());
    EXPECT_FALSE(renewed->syncedAt);
}

TEST(NoteDeletion, EmptyingTheTrashHandlesLongIdLists) {
    TestDatabase t;
    // An empty trash is a valid case that reports 0 and writes no tombstones.
    EXPECT_EQ(awaitTask(t.db().emptyTrash()), 0);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM sync_tombstones")), 0);
    // SQLite caps the bound parameters of one statement, so a delete with one placeholder per id
    // can fail on a list this long. The single transaction spares a commit for each of the 1200
    // inserts.
    t.sync([](const SqlConnection& c) {
        c.transaction([&] {
            for (int i = 0; i < 1200; ++i)
                c.execute("INSERT INTO notes (id, project_id, trashed_at) VALUES (?, 'system-trash-project', 5)",
                          {QString("t%1").arg(i)});
            // The task hangs on a note far down the list, so it would survive if only the first
            // part of the ids were handled.
            c.execute("INSERT INTO tasks (id, note_id, title) VALUES ('k', 't1100', 'x')");
        });
    });
    add(t, {"kept"});
    EXPECT_EQ(awaitTask(t.db().emptyTrash()), 1200);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes")), 1);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM tasks")), 0);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'note'")), 1200);
}

// Each word is quoted, gets a star for prefix search and is joined with OR, so a note needs only
// one of them. A quote inside a word is doubled to stay within the quoted term. With no word left,
// the result is a bare pair of quotes.
TEST(FtsQueryEscape, QueriesBecomePrefixTerms) {
    const QList<std::pair<QString, QString>> cases{
        {"budget", "\"budget\"*"},
        {"  budget   meeting ", "\"budget\"* OR \"meeting\"*"},
        {"**()", "\"\""},
        {"(budget)", "\"budget\"*"},
        {"say\"hi", "\"say\"\"hi\"*"},
    };
    for (const auto& [query, expected] : cases) EXPECT_EQ(NotesDao::escapeFtsQuery(query), expected) << query.toStdString();
}

// Only white space separates the pieces of a query: punctuation inside a word stays in its
// term, so that the index looks for the words side by side.
TEST(FtsQueryEscape, TheSearchAsksForEachPieceBetweenBlanks) {
    // Here a query without any word gives no value at all, unlike escapeFtsQuery(), so the caller
    // can tell that there is nothing to look up in the index.
    const QList<std::pair<QString, std::optional<QString>>> cases{
        {"don't", "\"don't\"*"},
        {"e-mail", "\"e-mail\"*"},
        {"9:30", "\"9:30\"*"},
        {"send e-mail\tat  9:30", "\"send\"* OR \"e-mail\"* OR \"at\"* OR \"9:30\"*"},
        {"call, bank.", "\"call,\"* OR \"bank.\"*"},
        {"(budget)*", "\"budget\"*"},
        {"say\"hi", "\"say\"\"hi\"*"},
        {"!!", std::nullopt},
        {"-- ,,", std::nullopt},
    };
    for (const auto& [query, expected] : cases) EXPECT_EQ(NotesDao::fullTextMatch(query), expected) << query.toStdString();
}

// The tests only insert notes and then search, so the search has to find new rows without a
// separate indexing step.
class NoteSearch : public ::testing::Test {
protected:
    // The text becomes the title, which is therefore the field these searches match.
    void addText(const QString& id, const QString& text, qint64 recordedAt, bool archived = false,
                 std::optional<QString> project = std::nullopt) {
        add(t, {id, recordedAt, false, archived, project, std::nullopt, text});
    }
    QStringList search(const QString& q) { return ids(awaitTask(t.db().searchNotes(q))); }
    TestDatabase t;
};

TEST_F(NoteSearch, FindsNewestFirstAndIgnoresTooShortQueries) {
    addText("a", "Budget meeting", 10);
    addText("b", "budgeting tips", 20);
    addText("c", "Holiday", 30);
    EXPECT_EQ(search("budget"), (QStringList{"b", "a"}));
    // One character is left after trimming, too short to search although two titles start with it;
    // the two letters of "ho" are enough.
    EXPECT_EQ(search(" b "), QStringList());
    EXPECT_EQ(search("ho"), QStringList{"c"});
    // Results go by recording time and not by how many words match.
    EXPECT_EQ(search("holiday budget"), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(search("**()"), QStringList());
}

TEST_F(NoteSearch, HiddenBestMatchesDoNotCrowdOutActiveNotes) {
    // More hidden best matches than the first ranking window holds, so the search widens.
    t.sync([](const SqlConnection& c) {
        c.transaction([&] {
            // Three mentions in a three-word title rank above the single mention in the long
            // active title.
            for (int i = 0; i < 450; ++i)
                c.execute("INSERT INTO notes (id, title, is_archived, recorded_at) VALUES (?, 'invoice invoice invoice', 1, ?)",
                          {QString("archived%1").arg(i), qint64(i)});
            for (int i = 0; i < 300; ++i)
                c.execute("INSERT INTO notes (id, title, recorded_at) VALUES (?, 'unrelated words here', 1)",
                          {QString("filler%1").arg(i)});
        });
    });
    addText("active", "an invoice among many other words of a long note about something else entirely", 5000);
    EXPECT_EQ(search("invoice"), QStringList{"active"});
    // The global search also takes archived notes, so 451 match and the result stops at 200.
    EXPECT_EQ(ids(awaitTask(t.db().searchNotesGlobal("invoice"))).size(), 200);
}

// A piece with punctuation inside ("don't", "e-mail", "9:30") finds only the notes that
// hold its words side by side, as the index keeps them; punctuation at its edges is
// ignored, and only a query without any word is matched literally.
TEST_F(NoteSearch, APieceWithPunctuationIsSearchedAsItsWordsSideBySide) {
    addText("percent", "Sales grew 50% this year", 10);
    addText("plain", "50 apples and 500 pears", 20);
    addText("underscore", "file_name.txt", 30);
    addText("other", "filename", 40);
    addText("bang", "Wow!! great", 50);
    addText("call", "Call the bank tomorrow", 60);
    addText("bank", "Bank statement arrived.", 70);
    addText("dont", "I don't know yet", 80);
    addText("tea", "Tea time at the office", 90);
    // A near miss for "don't": it has "don" and words starting with "t", but not next to each
    // other. The notes with "email and mail" and "9 people, 30 chairs" do the same for "e-mail"
    // and "9:30".
    addText("don", "Don phoned about the tickets", 100);
    addText("mail", "Send the e-mail to Anna", 110);
    addText("email", "Check email and mail", 120);
    addText("meeting", "Meeting moved to 9:30 tomorrow", 130);
    addText("nine", "9 people, 30 chairs", 140);
    // Pieces are alternatives, so "don't tea" finds both notes, newest first. The last term is a
    // prefix, so "50" also fits "500". "%%" must find nothing: as an unescaped LIKE pattern it
    // would match every note.
    const QList<std::pair<QString, QStringList>> cases{
        {"don't", {"dont"}},
        {"e-mail", {"mail"}},
        {"9:30", {"meeting"}},
        {"don't tea", {"tea", "dont"}},
        {"call, bank", {"bank", "call"}},
        {"bank.", {"bank", "call"}},
        {"\"call\"", {"call"}},
        {"50%", {"plain", "percent"}},
        {"50", {"plain", "percent"}},
        {"file_name", {"underscore"}},
        {"name.txt", {"underscore"}},
        {"!!", {"bang"}},
        {"%%", {}},
        {"-- ,,", {}},
    };
    for (const auto& [query, expected] : cases) EXPECT_EQ(search(query), expected) << query.toStdString();
}

TEST_F(NoteSearch, ContextLimitsTheScope) {
    addText("inbox", "shopping list", 10);
    addText("home", "shopping for home", 20, false, QString("home"));
    addText("archived", "shopping archived", 30, true, QString("home"));
    // No context searches all projects and the inbox, "__inbox__" only notes without a project,
    // and another value is compared as a project id. The archived note stays out in each case,
    // even for its own project "home".
    const auto inContext = [&](std::optional<QString> context) {
        return ids(awaitTask(t.db().searchNotesInContext("shopping", context)));
    };
    EXPECT_EQ(inContext(std::nullopt), (QStringList{"home", "inbox"}));
    EXPECT_EQ(inContext(QString("__inbox__")), QStringList{"inbox"});
    EXPECT_EQ(inContext(QString("home")), QStringList{"home"});
    EXPECT_EQ(inContext(QString("__archive__")), QStringList());
}

}  // namespace
}  // namespace quillora::test
