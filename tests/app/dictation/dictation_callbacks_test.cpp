// The start and stop callbacks of a hotkey dictation over the real recorder (on a
// scripted microphone), notes repository, settings store and transcription queue: a
// Scratchpad note with its audio and a job with the dictation flags.
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include "app/dictation/dictation_callbacks.h"
#include "app/dictation/dictation_journal.h"
#include "app/dictation/quick_note_saver.h"
#include "core/database/app_database.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/notes_repository_transcription_store.h"
#include "core/services/transcription/settings_service_transcription_settings.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/utils/logger.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/fake_recorder_settings.h"
#include "fakes/fake_vault_service.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/notes/notes_repository.h"
#include "support/audio_fixtures.h"
#include "support/dictation/dictation_store.h"
#include "support/task_waiter.h"
#include "support/test_database.h"
#include "support/queue_drain.h"
#include "l10n/l10n_delegate.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// Answers every file with a fixed transcript and remembers how it was asked.
class RecordingTranscriber : public AudioTranscriber {
public:
    // Keeps the two arguments that the tests compare; the language and the other flag are ignored.
    struct Call {
        QString path;
        bool useRealtimeResult = false;
    };
    QList<Call> calls;
    QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString audioPath, std::optional<QString>, bool,
                                                               bool useRealtimeResult) override {
        // Noted before the answer, so the number of entries is the number of times the queue went
        // to the engine. The file itself is not opened: the same text comes back whatever it
        // holds.
        calls.append({audioPath, useRealtimeResult});
        co_return TranscriptionResult{QStringLiteral("buy milk"), QStringLiteral("en"), 1000,
                                      TranscriptionProvider::openai};
    }
};

// Joins the callbacks, the saver and the queue over one database; the recorder, microphone,
// settings and notes come from DictationStore. What a dictation causes is read back from
// transcriber.calls, clipboard, notifications and windowErrors. The order of the members matters:
// the queue uses the transcriber, the saver the queue and the callbacks the saver, so each is
// declared after what it uses.
class DictationCallbacksTest : public ::testing::Test, protected DictationStore {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { printed << line; });
        // The system projects come first, as dictations are filed under one of them. The settings
        // are loaded before the queue starts.
        TaskWaiter::wait(database.db().initSystemProjects());
        TaskWaiter::wait(settings.initWithDatabase(database.db()));
        TaskWaiter::wait(queue.init(&noteStore));
    }
    void TearDown() override { Logger::resetPrinter(); }

    QList<VoiceNote> scratchpadNotes() {
        return TaskWaiter::wait(notes.getNotesByProject(QStringLiteral("system-scratchpad-project")));
    }
    qint64 count(const char* sql) { return fromSql<qint64>(database.scalar(QString::fromLatin1(sql))); }
    // ASSERT_TRUE leaves this helper and not the test that called it: after a timeout the test is
    // marked as failed but runs on.
    void waitForQueue() { ASSERT_TRUE(waitForQueueDrained(queue, 5000)); }
    // One job with the flags of a hotkey dictation was stored, and the queue ran it over `path`.
    void expectOneDictationJobRunOver(const QString& path) {
        // The flags are part of the query, so a job stored with other flags gives 0. An additional
        // job would not change this count, but it would show as a second call to the transcriber
        // below.
        EXPECT_EQ(count("SELECT COUNT(*) FROM transcription_jobs WHERE skip_ai_processing = 1 AND "
                        "force_copy_to_clipboard = 1 AND language = 'auto'"),
                  1);
        waitForQueue();
        // Asserted because the next lines read the first entry, which an empty list does not have.
        ASSERT_EQ(transcriber.calls.size(), 1);
        EXPECT_EQ(transcriber.calls[0].path, path);
        EXPECT_TRUE(transcriber.calls[0].useRealtimeResult);
    }

    // Declared before the queue, whose callback hands out its address, and therefore destroyed
    // after it.
    RecordingTranscriber transcriber;
    QStringList clipboard;
    TranscriptionQueue queue{{&database.db(), &transcriptionSettings, [this] { return &transcriber; },
                              [this](const QString& text) { clipboard << text; }}};
    // The saver and the callbacks share the test database's clock, so a recording's length is set
    // with database.advance() and not by real time.
    QuickNoteSaver saver{notes, queue, settings, [this] { return database.now(); }};
    QStringList notifications;  // "title|body"
    // When true, the notification callback throws, which is what sends a message to windowErrors
    // instead.
    bool notificationsFail = false;
    QStringList windowErrors;
    DictationCallbacks callbacks{recorder, settings, saver,
                                 [this](QString title, QString body) -> QCoro::Task<void> {
                                     // Thrown inside a coroutine, so the error reaches whoever
                                     // awaits the task and not the place that made the call.
                                     if (notificationsFail) throw std::runtime_error("no notification daemon");
                                     notifications << title + QLatin1Char('|') + body;
                                     co_return;
                                 },
                                 [this] {
                                     return DictationCallbacks::ErrorCallback(
                                         [this](const QString& t, const QString& m) { windowErrors << t + '|' + m; });
                                 },
                                 [this] { return database.now(); }};
    // Declared last and so destroyed first; the printer that writes to it has been reset in
    // TearDown by then.
    QStringList printed;
};

TEST_F(DictationCallbacksTest, ADictationBecomesAScratchpadNoteAndAJobWithTheDictationFlags) {
    ASSERT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(true));
    ASSERT_TRUE(callbacks.currentPath().has_value());
    // Copied now, because stop() clears the current path.
    const QString path = *callbacks.currentPath();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".m4a")));
    // Three seconds on the shared clock: the note's duration becomes 3000 ms and the log line ends
    // in "duration: 3s".
    database.advance(3);
    // Gives the id of the note that was queued, or no value when nothing was.
    const auto queued = TaskWaiter::wait(callbacks.stop());
    ASSERT_TRUE(queued.has_value());
    EXPECT_FALSE(callbacks.currentPath().has_value());

    const QList<VoiceNote> quick = scratchpadNotes();
    ASSERT_EQ(quick.size(), 1);
    EXPECT_EQ(quick[0].id, *queued);
    EXPECT_EQ(quick[0].audioPath, std::optional<QString>(path));
    EXPECT_EQ(quick[0].duration, std::chrono::milliseconds(3000));
    EXPECT_EQ(quick[0].syncStatus, QStringLiteral("local_only"));
    EXPECT_FALSE(quick[0].title.has_value());
    // Also waits until the queue has drained, which the transcript and clipboard checks below rely
    // on.
    expectOneDictationJobRunOver(path);
    EXPECT_EQ(TaskWaiter::wait(notes.getNoteById(*queued))->transcript, std::optional<QString>("buy milk"));
    EXPECT_EQ(clipboard, QStringList{"buy milk"});
    EXPECT_TRUE(printed.contains(QStringLiteral("[DESKTOP] Enqueued for transcription")));
    EXPECT_TRUE(printed.contains(QStringLiteral("[DESKTOP] Recording stopped: ") + path + QStringLiteral(" (duration: 3s)")));
}

// The process died after the note was stored but before its job was: the next start
// queues the stored note (no second note), with the dictation's flags, and ends the entry.
// The note as read from the store must stay whole while its job is handed to the queue.
TEST_F(DictationCallbacksTest, AnInterruptedDictationWhoseNoteWasStoredIsQueuedAtTheNextStart) {
    const QString path = recordings.filePath(QStringLiteral("quillora_interrupted.wav"));
    ASSERT_TRUE(AudioFixtures::tone(path, 1));
    VoiceNote stored;
    stored.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The note and the journal entry name the same file. That is the link between them, and it is
    // why the note count has to stay at 1 after the recovery.
    stored.audioPath = path;
    stored.duration = std::chrono::milliseconds(2000);
    stored.createdAt = database.now();
    stored.projectId = QStringLiteral("system-scratchpad-project");
    TaskWaiter::wait(notes.saveNote(stored));
    ASSERT_TRUE(DictationJournal::begin({path, database.now()}));

    const QString folder = recordings.path();
    // Called directly in place of a whole start. It takes the folder, as the journal is looked up
    // by folder and not by recording.
    TaskWaiter::wait(saver.recoverInterrupted(folder));
    EXPECT_FALSE(DictationJournal::read(folder));
    EXPECT_EQ(count("SELECT COUNT(*) FROM notes"), 1);
    expectOneDictationJobRunOver(path);
    const std::optional<VoiceNote> transcribed = TaskWaiter::wait(notes.getNoteById(stored.id));
    ASSERT_TRUE(transcribed);
    EXPECT_EQ(transcribed->transcript, std::optional<QString>("buy milk"));
    // The note must come through the queue with its audio path as well as its new transcript: a
    // note written back incomplete would have lost it.
    EXPECT_EQ(transcribed->audioPath, std::optional<QString>(path));
    EXPECT_TRUE(printed.contains(QStringLiteral("[DESKTOP] Enqueued for transcription")));
}

TEST_F(DictationCallbacksTest, WithAutomaticTranscriptionOffTheNoteKeepsItsAudioAndGetsNoJob) {
    TaskWaiter::wait(settings.setAutoTranscribe(false));
    ASSERT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(true));
    // No value means that no job was queued, not that the dictation was lost, so the note is
    // looked up separately.
    EXPECT_FALSE(TaskWaiter::wait(callbacks.stop()).has_value());
    const QList<VoiceNote> quick = scratchpadNotes();
    ASSERT_EQ(quick.size(), 1);
    EXPECT_TRUE(quick[0].hasAudio());
    EXPECT_EQ(count("SELECT COUNT(*) FROM transcription_jobs"), 0);
    EXPECT_TRUE(transcriber.calls.isEmpty());
    EXPECT_FALSE(printed.contains(QStringLiteral("[DESKTOP] Enqueued for transcription")));
}

// No engine chosen, or a cloud engine without its key: the dictation stays a note with its
// audio and no job (which would only come back empty), and the user is told why, in the
// interface's language, by a notification or else in the window.
TEST_F(DictationCallbacksTest, WithoutAnEngineThatCanRunTheNoteIsKeptUnqueuedAndTheUserIsTold) {
    // French, so that a message left in a fixed language would not match.
    callbacks.setTexts([] { return lookupL10n(QStringLiteral("fr")); });
    const L10n fr = lookupL10n(QStringLiteral("fr"));
    const QString body = fr.savedWithoutTranscription();
    struct Case {
        TranscriptionProvider provider;
        bool notificationsFail;
        QString title;
    };
    // The first two cases are told by notification, the third in the window because its
    // notification throws. The missing engine and the missing key differ in the title; the body is
    // the same.
    const Case cases[] = {{TranscriptionProvider::none, false, fr.transcriptionNotConfigured()},
                          {TranscriptionProvider::groq, false, fr.autoTranscribeMissingKey()},
                          {TranscriptionProvider::openai, true, fr.autoTranscribeMissingKey()}};
    // The cases share one store, so the notes add up: 1 after the first, 2 after the second, 3
    // after the third.
    int expectedNotes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(transcriptionProviderName(c.provider).toStdString());
        // Both lists start empty in each case, so a message left from the case before cannot pass
        // for this one's.
        notifications.clear();
        windowErrors.clear();
        notificationsFail = c.notificationsFail;
        TaskWaiter::wait(settings.setTranscriptionProvider(c.provider));
        ASSERT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(true));
        const QString path = *callbacks.currentPath();
        EXPECT_FALSE(TaskWaiter::wait(callbacks.stop()).has_value());
        const QList<VoiceNote> quick = scratchpadNotes();
        ASSERT_EQ(quick.size(), ++expectedNotes);
        bool kept = false;
        // Searched by path, so the check does not depend on the order in which the notes come
        // back.
        for (const VoiceNote& note : quick) kept = kept || (note.audioPath == std::optional<QString>(path) && note.hasAudio());
        EXPECT_TRUE(kept);
        // The entry is ended although nothing was queued; left in place, it would have the next
        // start take up this dictation again.
        EXPECT_FALSE(DictationJournal::read(recordings.path()));
        const QStringList told{c.title + QLatin1Char('|') + body};
        // The conditional picks the list that must hold the one message; the next line checks that
        // the other stayed empty, so nobody is told twice.
        EXPECT_EQ(c.notificationsFail ? windowErrors : notifications, told);
        EXPECT_TRUE((c.notificationsFail ? notifications : windowErrors).isEmpty());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM transcription_jobs"), 0);
    EXPECT_TRUE(transcriber.calls.isEmpty());
}

TEST_F(DictationCallbacksTest, TheChosenInputDeviceIsRecorded) {
    TaskWaiter::wait(settings.setAudioInputDevice(QStringLiteral("mic-1"), QStringLiteral("Desk microphone")));
    ASSERT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(true));
    // Empty until the microphone has been given a configuration, so it is asserted before it is
    // read.
    ASSERT_TRUE(microphone->lastConfig.has_value());
    EXPECT_EQ(microphone->lastConfig->device,
              std::optional<AudioInputDevice>(AudioInputDevice{QStringLiteral("mic-1"), QStringLiteral("Desk microphone")}));
}

TEST_F(DictationCallbacksTest, AFailedStartIsNotifiedAndFallsBackToTheWindowWhenNoNotificationShows) {
    microphone->permission = false;
    // The refused start comes back as a value, false, and not as an exception. Comparing with an
    // optional keeps it apart from a result that holds nothing.
    EXPECT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(false));
    EXPECT_EQ(notifications, QStringList{"Quillora recording failed|Microphone not allowed"});
    EXPECT_TRUE(windowErrors.isEmpty());

    // The same refusal again, now with notifications throwing: the same title and text have to
    // arrive in the window.
    notificationsFail = true;
    EXPECT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(false));
    EXPECT_EQ(windowErrors, QStringList{"Quillora recording failed|Microphone not allowed"});
    // A refused start must not leave a start time behind, or the dictation would look as if it
    // were running.
    EXPECT_FALSE(callbacks.startedAt().has_value());
    EXPECT_TRUE(scratchpadNotes().isEmpty());
}

// A file the recorder could not finish is no note; the failure is told like a failed start,
// in the window when no notification shows, and by its cause in the interface's language.
TEST_F(DictationCallbacksTest, AFailedStopIsToldInTheWindowWhenNoNotificationShows) {
    callbacks.setTexts([] { return lookupL10n(QStringLiteral("de")); });
    struct Case {
        bool notificationsFail;
        QStringList notified, told;
    };
    // The recorder's own words ("stop refused") go to the log, not to the person.
    const QString told =
        QStringLiteral("Quillora-Aufnahme fehlgeschlagen|Eine Datei im Speicher der App konnte nicht gelesen oder "
                       "geschrieben werden.");
    // Each case lists both places, so a message that came up twice or in the wrong one fails. The
    // title and the cause are expected in German, from the texts set above.
    for (const Case& c : {Case{false, {told}, {}}, Case{true, {}, {told}}}) {
        notifications.clear();
        windowErrors.clear();
        // Switched off for the start and on again only once the recording runs, so that the case
        // before does not carry over and it is the stop that fails.
        microphone->failStop = false;
        ASSERT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(true));
        microphone->failStop = true;
        notificationsFail = c.notificationsFail;
        EXPECT_FALSE(TaskWaiter::wait(callbacks.stop()).has_value());
        EXPECT_EQ(notifications, c.notified) << "notifications fail: " << c.notificationsFail;
        EXPECT_EQ(windowErrors, c.told) << "notifications fail: " << c.notificationsFail;
    }
    // Checked after both cases: neither failed stop may have stored a note.
    EXPECT_TRUE(scratchpadNotes().isEmpty());
}

// Too short for the encoder to write anything: no note, nothing left for the next start to
// finish, and the user is told, as an empty recording in the window is.
TEST_F(DictationCallbacksTest, AnEmptyRecordingIsNoNoteLeavesNothingBehindAndIsTold) {
    ASSERT_EQ(TaskWaiter::wait(callbacks.start()), std::optional<bool>(true));
    const QString path = *callbacks.currentPath();
    QFile file(path);
    // Truncate cuts the recorder's file to zero bytes while the recording is still on, so stop()
    // finds a file that exists but is empty.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    EXPECT_FALSE(TaskWaiter::wait(callbacks.stop()).has_value());
    EXPECT_TRUE(scratchpadNotes().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM transcription_jobs"), 0);
    // The empty file and its journal entry both have to go, so that the next start finds no
    // recording to finish.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(DictationJournal::read(recordings.path()));
    EXPECT_EQ(notifications, QStringList{"Quillora recording failed|Audio recording is empty or incomplete. Please "
                                         "record it again."});
}

TEST_F(DictationCallbacksTest, AStopWithoutARecordingAndWithoutAnErrorDoesNothing) {
    // No start came before, so there is neither a recording to save nor a failure to tell.
    EXPECT_FALSE(TaskWaiter::wait(callbacks.stop()).has_value());
    EXPECT_TRUE(notifications.isEmpty());
    EXPECT_TRUE(scratchpadNotes().isEmpty());
}

}  // namespace
