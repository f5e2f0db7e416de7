/*
 * Runs the merge against a real store and checks the note it returns, the rows left behind and the
 * files on disk. The first tests cover what the new note takes from its sources: texts, project,
 * tags and tasks. The next ones make the merge fail at different stages, with SQLite triggers,
 * blocked files or a refusing converter, and check that the sources are unchanged. The last ones
 * cover calls with too few notes and the wording of the exception. Tests with several cases share
 * one database, so they use fresh ids or clean up between rounds.
 */
#include <QFileInfo>

#include "l10n/l10n_delegate.h"
#include "note_merge_fixture.h"

namespace quillora::test {
namespace {

// Sorted, so a comparison doesn't depend on the order in which the tags were linked.
QStringList tagNamesOf(TagsRepository& tags, const QString& noteId) {
    QStringList names;
    for (const TagModel& tag : TaskWaiter::wait(tags.getTagsForNote(noteId))) names.append(tag.name);
    names.sort();
    return names;
}

// The notes are given as ten, nine, eleven, while their times order them nine, ten, eleven.
// Everything taken from the oldest note or joined in order would come out differently if the given
// order were used.
TEST_F(NoteMergeTest, JoinsNotesInOrderOfRecordingAndDeletesTheSources) {
    VoiceNote ten = note("ten", QTime(10, 0), QString("  second part \n"));
    ten.summary = QString("Summary of ten");
    ten.duration = std::chrono::milliseconds(1500);
    VoiceNote nine = note("nine", QTime(9, 0), QString("first part"));
    nine.summary = QString("Summary of nine");
    nine.transcriptionProvider = QString("groq");
    nine.transcriptionLanguage = QString("sk");
    nine.duration = std::chrono::milliseconds(2250);
    VoiceNote eleven = note("eleven", QTime(11, 0), QString("\tthird part"));
    eleven.transcriptionProvider = QString("openai");
    eleven.duration = std::chrono::milliseconds(4000);
    const QString audio = recording("nine's sound");
    nine.audioPath = audio;
    for (const VoiceNote& n : {ten, nine, eleven}) save(n);

    const VoiceNote merged = run(service().mergeNotes({ten, nine, eleven}));

    // Each text is trimmed before joining: the blanks and line break around "second part" and the
    // tab before "third part" are gone, and one blank line separates the parts.
    EXPECT_EQ(merged.transcript, QString("first part\n\nsecond part\n\nthird part"));
    // Note eleven has no summary and adds no separator, so two summaries give a single rule
    // between them.
    EXPECT_EQ(merged.summary, QString("Summary of nine\n\n---\n\nSummary of ten"));
    EXPECT_EQ(merged.title, QString("Title nine"));
    EXPECT_EQ(merged.createdAt, nine.createdAt);
    // The sum of all three: 2250 + 1500 + 4000 = 7750 ms.
    EXPECT_EQ(merged.duration, std::chrono::milliseconds(7750));
    EXPECT_TRUE(merged.isTranscribed);
    // Nine names groq and eleven names openai; the older note's value is the one kept.
    EXPECT_EQ(merged.transcriptionProvider, QString("groq"));
    EXPECT_EQ(merged.transcriptionLanguage, QString("sk"));
    EXPECT_EQ(merged.audioPath, QString());  // recordings are dropped unless kept
    EXPECT_FALSE(merged.isPinned || merged.isArchived || merged.keepAudioForever);
    EXPECT_EQ(merged.syncStatus, "local_only");
    EXPECT_EQ(QUuid::fromString(merged.id).version(), QUuid::Random);

    // The returned note and the saved row are checked separately, since a correct answer would not
    // prove that the same values reached the store.
    const std::optional<VoiceNote> row = stored(merged.id);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->transcript, merged.transcript);
    EXPECT_EQ(row->summary, merged.summary);
    EXPECT_EQ(row->createdAt, nine.createdAt);
    for (const QString id : {"ten", "nine", "eleven"}) EXPECT_FALSE(stored(id).has_value()) << id.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 1);
    // Each deleted source leaves one tombstone, and the new note adds none.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_tombstones WHERE entity_type = 'note'"), 3);
    EXPECT_FALSE(QFileInfo::exists(audio)) << "the source's recording goes with it";
    // With recordings dropped, the converter must not be asked at all.
    EXPECT_TRUE(joinCalls.isEmpty());
}

// The separator may stand only between two texts that have content. When no source has a
// transcript the merged one is absent rather than empty, and the note doesn't count as
// transcribed.
TEST_F(NoteMergeTest, TextsAbsentOrBlankAddNothing) {
    struct Case {
        const char* name;
        // The transcripts of the older and the newer note, in that order.
        std::optional<QString> first, second;
        std::optional<QString> transcript;
        bool transcribed;
    };
    const QList<Case> cases{
        {"one empty", QString(""), QString("only text"), QString("only text"), true},
        {"none has one", std::nullopt, std::nullopt, std::nullopt, false},
        {"both blank-free", QString("a"), QString("b"), QString("a\n\nb"), true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two initialisers run one after the other, so b gets the raised number: a0 with b1,
        // then a1 with b2. The ids of different rounds never meet.
        const QString a = QStringLiteral("a%1").arg(round), b = QStringLiteral("b%1").arg(++round);
        save(note(a, QTime(8, 0), c.first));
        save(note(b, QTime(8, 30), c.second));
        // The newer note is passed first, so the expected text again depends on sorting.
        const VoiceNote merged = run(service().mergeNotes({stored(b).value(), stored(a).value()}));
        EXPECT_EQ(merged.transcript, c.transcript);
        EXPECT_EQ(merged.isTranscribed, c.transcribed);
        // No source has a summary, so the merged one stays absent instead of becoming an empty
        // string.
        EXPECT_EQ(merged.summary, std::nullopt);
    }
}

// In each case the expected project is that of the oldest note. A majority doesn't outvote it:
// with the oldest in none and two in P, the merged note is in none.
TEST_F(NoteMergeTest, CommonProjectOrTheOldestNotesProject) {
    struct Case {
        const char* name;
        std::optional<QString> oldest, middle, newest;
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        {"all in P", QString("P"), QString("P"), QString("P"), QString("P")},
        {"two in P, one in none", QString("P"), std::nullopt, QString("P"), QString("P")},
        {"oldest in none", std::nullopt, QString("P"), QString("P"), std::nullopt},
        {"all in none", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"all differ", QString("Q"), QString("P"), std::nullopt, QString("Q")},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<VoiceNote> given;
        // Matched by index with the times below: newest at 12:00, oldest at 7:00, middle at 9:00.
        // The oldest is neither first nor last in the list, so picking by position would fail the
        // case where all differ.
        const QList<std::optional<QString>> projects{c.newest, c.oldest, c.middle};
        const QList<QTime> times{QTime(12, 0), QTime(7, 0), QTime(9, 0)};
        for (int i = 0; i < 3; ++i) {
            VoiceNote n = note(QStringLiteral("p%1_%2").arg(round).arg(i), times[i], QString("text"));
            n.projectId = projects[i];
            save(n);
            given.append(n);
        }
        ++round;
        EXPECT_EQ(run(service().mergeNotes(given)).projectId, c.expected);
    }
}

TEST_F(NoteMergeTest, TagsAreUnitedAndTasksMoveToTheNewNote) {
    // Note a gets one tag and b gets two, with "shared" on both. The three links must become two
    // on the merged note, without a duplicate.
    saveTwo();
    const TagModel shared = run(tags.getOrCreateTag("shared"));
    const TagModel own = run(tags.getOrCreateTag("own"));
    run(tags.addTagToNote("a", shared.id));
    run(tags.addTagToNote("b", shared.id));
    run(tags.addTagToNote("b", own.id));
    // The task belongs to the newer note, so it shows that tasks are taken from more than the
    // oldest source.
    const Task task = run(tasks.createTask("b", "Call the bank"));

    const VoiceNote merged = mergeTwo();

    EXPECT_EQ(tagNamesOf(tags, merged.id), (QStringList{"own", "shared"}));
    // Counts the whole table, so a link left behind by a deleted source would show up as well.
    EXPECT_EQ(count("SELECT COUNT(*) FROM note_tags"), 2) << "the sources' links are gone, each tag linked once";
    const std::optional<Task> moved = run(tasks.getTaskForNote(merged.id));
    ASSERT_TRUE(moved.has_value()) << "the task survives the deletion of its note";
    // The same id proves that the task was moved and not replaced by a copy.
    EXPECT_EQ(moved->id, task.id);
    EXPECT_EQ(moved->title, "Call the bank");
}

// Note a has two tasks, so moving only one per source would leave the second count at 2.
TEST_F(NoteMergeTest, EveryTaskOfEverySourceMovesToTheNewNote) {
    saveTwo();
    QStringList created;
    // The first pair fixes the element type of the list, and the bare braces after it are
    // converted to that type.
    for (const auto& [note, title] : {std::pair{"a", "First of a"}, {"a", "Second of a"}, {"b", "Only of b"}})
        created << run(tasks.createTask(note, title)).id;

    const VoiceNote merged = mergeTwo();

    // Both counts are needed: the first shows that no task was lost or doubled, the second that
    // all of them point at the new note.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tasks"), 3) << "no task is deleted with its note";
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tasks WHERE note_id = '%1'").arg(merged.id)), 3);
}

// A refused tag link, task move or source deletion undoes the whole merge: the sources keep
// their texts, tags and tasks, and no merged note stands beside them.
TEST_F(NoteMergeTest, AFailurePartWayLeavesTheSourcesAsTheyWere) {
    // Each trigger aborts a different write. The first spares links of a and b, so the setup and
    // the sources are untouched by it. The last refuses only the deletion of b, so if a has
    // already been deleted it has to come back.
    const struct {
        const char* label;
        const char* trigger;
    } cases[] = {
        {"link refused", "CREATE TRIGGER refuse BEFORE INSERT ON note_tags WHEN NEW.note_id NOT IN ('a', 'b') "
                         "BEGIN SELECT RAISE(ABORT, 'link refused'); END"},
        {"task move refused", "CREATE TRIGGER refuse BEFORE UPDATE ON tasks BEGIN SELECT RAISE(ABORT, 'move refused'); END"},
        {"second source refused", "CREATE TRIGGER refuse BEFORE DELETE ON notes WHEN OLD.id = 'b' "
                                  "BEGIN SELECT RAISE(ABORT, 'disk full'); END"},
    };
    for (const auto& c : cases) {
        // Plain SQL empties the tables between cases, because the ids a and b are used again. The
        // tag "kept" may remain, as it is fetched or created by name.
        t.execute("DELETE FROM notes");
        t.execute("DELETE FROM tasks");
        t.execute("DELETE FROM note_tags");
        saveTwo();
        const TagModel tag = run(tags.getOrCreateTag("kept"));
        run(tags.addTagToNote("a", tag.id));
        run(tasks.createTask("a", "Task of a"));
        run(tasks.createTask("b", "Task of b"));
        // Made only after the setup is complete, so the writes that prepare the sources cannot be
        // the ones refused.
        t.execute(c.trigger);

        EXPECT_ANY_THROW(mergeTwo()) << c.label;

        // Every case names its trigger "refuse", so it has to go before the next one is created.
        // It would also block that round's clean-up and setup.
        t.execute("DROP TRIGGER refuse");
        EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 2) << c.label;
        EXPECT_TRUE(stored("a").has_value() && stored("b").has_value()) << c.label;
        EXPECT_EQ(count("SELECT COUNT(*) FROM tasks WHERE note_id = 'a'"), 1) << c.label;
        EXPECT_EQ(count("SELECT COUNT(*) FROM tasks WHERE note_id = 'b'"), 1) << c.label;
        EXPECT_EQ(tagNamesOf(tags, "a"), QStringList{"kept"}) << c.label;
    }
}

// The number of sources with a recording decides the path taken: one is copied without the
// converter, two are joined by it.
TEST_F(NoteMergeTest, KeptRecordingIsCopiedOrJoinedOldestFirst) {
    keepAudio();
    const QString early = recording("early sound");
    const QString late = recording("late sound");
    VoiceNote a = note("a", QTime(9, 0), QString("a"));
    a.audioPath = early;
    VoiceNote b = note("b", QTime(10, 0), QString("b"));
    VoiceNote c = note("c", QTime(11, 0), QString("c"));
    c.audioPath = late;
    for (const VoiceNote& n : {a, b, c}) save(n);

    // One recording: a copy at the merged name, the sources' files deleted with them.
    const VoiceNote copied = run(service().mergeNotes({b, a}));
    EXPECT_EQ(copied.audioPath, mergedTarget());
    QFile copy(mergedTarget());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The contents are compared too, since a matching path would not prove that the sound was
    // copied.
    EXPECT_EQ(copy.readAll(), QByteArray("early sound"));
    EXPECT_FALSE(QFileInfo::exists(early));
    EXPECT_EQ(stored(copied.id)->audioPath, mergedTarget());
    EXPECT_TRUE(joinCalls.isEmpty());
    // The clock is fixed, so the second merge aims at this same name, and an existing target
    // blocks it.
    QFile::remove(mergedTarget());

    // Two recordings: the converter joins them into the merged name, oldest first.
    const QString first = recording("first");
    VoiceNote d = note("d", QTime(8, 0), QString("d"));
    d.audioPath = first;
    save(d);
    // Note c from 11:00 is given before d from 8:00, yet the converter must receive d's file
    // first.
    const VoiceNote joined = run(service().mergeNotes({c, d}));
    // An assertion that stops the test, because the next lines index into the list.
    ASSERT_EQ(joinCalls.size(), 1);
    EXPECT_EQ(joinCalls[0], (QStringList{first, late}));
    EXPECT_EQ(joinTargets[0], mergedTarget());
    EXPECT_EQ(joined.audioPath, mergedTarget());
}

// Each case prepares the two notes, and where needed the settings, files or store, so that the
// merge fails for one reason. The same checks then follow for all: both notes, the tag, the
// recordings and the tombstones are as before.
TEST_F(NoteMergeTest, RefusalsLeaveEveryNoteAsItWas) {
    struct Case {
        const char* name;
        // Runs before the notes are saved, so its changes to them end up in the stored rows as
        // well.
        std::function<void(VoiceNote& a, VoiceNote& b)> arrange;
        // Compared as the beginning of the message; %1 stands for the id of note a.
        QString message;
    };
    const QList<Case> cases{
        {"a recording that cannot be found",
         [this](VoiceNote& a, VoiceNote&) {
             keepAudio();
             a.audioPath = QDir(recordings).filePath("quillora_gone.m4a");
         },
         QString::fromUtf8("Audio poznámky %1 sa nedá bezpečne nájsť")},
        {"the one recording cannot be copied",
         [this](VoiceNote& a, VoiceNote&) {
             keepAudio();
             a.audioPath = recording("sound");
             // Opening it for writing creates the file, so the name is taken when the merge wants
             // to copy to it.
             QFile blocker(mergedTarget());
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // copying never overwrites
         },
         QString::fromUtf8("Audio sa nepodarilo bezpečne skopírovať")},
        {"the converter joins nothing",
         [this](VoiceNote& a, VoiceNote& b) {
             keepAudio();
             joinAnswers = false;
             a.audioPath = recording("one");
             b.audioPath = recording("two");
         },
         QString::fromUtf8("Audio súbory sa nepodarilo bezpečne zlúčiť")},
        {"the runner cannot join at all",
         [this](VoiceNote& a, VoiceNote& b) {
             keepAudio();
             joinThrows = true;
             // Two recordings are needed to reach the converter; with one the merge would only
             // copy it.
             a.audioPath = recording("one");
             b.audioPath = recording("two");
         },
         QStringLiteral("other: MissingPluginException(mergeAudioFiles)")},
        {"texts of a locked project",
         [](VoiceNote& a, VoiceNote& b) {
             // Texts with the QU_ENC: prefix are refused instead of being strung together into one
             // transcript.
             a.transcript = QString("QU_ENC:nonce:cipher-a");
             b.transcript = QString("QU_ENC:nonce:cipher-b");
         },
         QString::fromUtf8("Poznámky zo zamknutého projektu sa nedajú zlúčiť")},
        {"the new note cannot be saved",
         [this](VoiceNote& a, VoiceNote&) {
             keepAudio();
             a.audioPath = recording("sound");
             // Spares the ids a and b, so the sources can still be saved and only the merged note
             // is refused. The recording has been copied by then, which is what the check for the
             // unused copy relies on.
             t.execute("CREATE TRIGGER refuse_note BEFORE INSERT ON notes WHEN NEW.id NOT IN ('a', 'b') "
                       "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
         },
         QStringLiteral("other: ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings and flags outlive a case, so each round starts again from dropped audio and a
        // converter that answers.
        run(settings.setDeleteAudioOnMerge(true));
        joinAnswers = true;
        joinThrows = false;
        VoiceNote a = note("a", QTime(9, 0), QString("a"));
        VoiceNote b = note("b", QTime(10, 0), QString("b"));
        c.arrange(a, b);
        save(a);
        save(b);
        const TagModel tag = run(tags.getOrCreateTag("kept"));
        run(tags.addTagToNote("b", tag.id));

        const QString message = failure({b, a});

        // The id is filled in only where the message has a placeholder, because QString::arg
        // prints a warning when there is none.
        EXPECT_TRUE(message.startsWith(c.message.contains("%1") ? c.message.arg("a") : c.message))
            << message.toStdString();
        EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 2);
        EXPECT_EQ(stored("a")->transcript, a.transcript);
        EXPECT_EQ(stored("b")->audioPath, b.audioPath);
        EXPECT_EQ(tagNamesOf(tags, "b"), QStringList{"kept"});
        // A tombstone would announce a deletion that didn't last, so none may remain after a
        // refusal.
        EXPECT_EQ(count("SELECT COUNT(*) FROM sync_tombstones"), 0);
        for (const VoiceNote* n : {&a, &b}) {
            // The case with the missing recording is left out, because its file never existed.
            if (n->hasAudio() && !c.message.startsWith("Audio poznámky")) {
                EXPECT_TRUE(QFileInfo::exists(*n->audioPath)) << "a source recording was lost";
            }
        }
        if (QString(c.name) == "the new note cannot be saved") {
            EXPECT_FALSE(QFileInfo::exists(mergedTarget())) << "the unused copy is removed";
        }

        // Clean slate for the next case.
        t.execute("DROP TRIGGER IF EXISTS refuse_note");
        run(notes.deleteNote("a"));
        run(notes.deleteNote("b"));
        // Cleared after the two deletions, so that a tombstone left by them cannot spoil the next
        // round's count of 0.
        t.execute("DELETE FROM sync_tombstones");
        QFile::remove(mergedTarget());
    }
}

// Covers an empty list, a single note, two notes that are both gone, and two of which one remains.
// Each has its own answer, and none of them creates a merged note.
TEST_F(NoteMergeTest, FewerThanTwoNotesWriteNothing) {
    EXPECT_EQ(failure({}), QString::fromUtf8("Žiadne poznámky na zlúčenie"));

    const VoiceNote only = note("only", QTime(9, 0), QString("x"));
    // The note was never saved, so getting it back shows that a single note is returned without a
    // look at the store.
    EXPECT_EQ(run(service().mergeNotes({only})).id, "only") << "one note is answered without reading the store";

    // Two notes pass the first check, and only reading the store shows that both are gone; hence a
    // message different from that of the empty list.
    EXPECT_EQ(failure({note("gone1", QTime(9, 0)), note("gone2", QTime(10, 0))}),
              QString::fromUtf8("Žiadne poznámky na zlúčenie - všetky boli medzitým vymazané"));

    // One of two was deleted meanwhile: the other comes back as the store holds it.
    VoiceNote kept = note("kept", QTime(9, 0), QString("stored text"));
    save(kept);
    // The caller's copy differs from the stored row, which shows whose text wins: the merge works
    // from what it reads, not from what it was handed.
    VoiceNote stale = kept;
    stale.transcript = QString("stale text");
    const VoiceNote answer = run(service().mergeNotes({note("deleted", QTime(8, 0)), stale}));
    EXPECT_EQ(answer.id, "kept");
    EXPECT_EQ(answer.transcript, QString("stored text"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 1);
    // The surviving note is not merged, so it must not be deleted and replaced either.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sync_tombstones"), 0);
}

TEST(MergeExceptionText, NamesTheKind) {
    EXPECT_EQ(MergeException("boom").toString(), "MergeException: boom");
    // The inherited C-string form carries the same text as toString, so a log that only knows
    // standard exceptions still names the kind.
    EXPECT_STREQ(MergeException("boom").what(), "MergeException: boom");
}

// A stopped merge is shown by its kind in the screen's language; its own message stays the
// service's wording for the log.
TEST(MergeExceptionText, ShownByItsKindInTheScreensLanguage) {
    // Built from a kind and the id that fills its sentence. The text follows the language asked
    // for, while the message stays Slovak.
    const MergeException missing(MergeFailure::audioNotFound, "n1");
    EXPECT_EQ(missing.text(lookupL10n("en")), "The audio of note n1 cannot be found safely");
    EXPECT_EQ(missing.text(lookupL10n("de")), "Das Audio der Notiz n1 lässt sich nicht sicher finden");
    EXPECT_EQ(missing.message(), QString::fromUtf8("Audio poznámky n1 sa nedá bezpečne nájsť"));
    EXPECT_EQ(MergeException(MergeFailure::noNotes).text(lookupL10n("zh")), QString::fromUtf8("没有可合并的笔记"));
    // A text of its own is shown as it is in every language.
    EXPECT_EQ(MergeException("other: boom").text(lookupL10n("en")), "other: boom");
}

}  // namespace
}  // namespace quillora::test
