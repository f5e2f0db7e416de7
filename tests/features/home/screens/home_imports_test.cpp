// The home screen's imports over the real controller, store, queue and recordings folder
// with real audio files (made by sox and ffmpeg) and the loopback speech-to-text server:
// titles, projects, copies under new names with the sources untouched, transcription
// when the settings ask for it, one count per file, no copy left by a failed file, and a
// text whose save fails coming back to its dialog.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include <utility>

#include "core/helpers/share_intent_service.h"
#include "core/services/audio/audio_file_picker.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "features/home/screens/home_import_controller.h"
#include "support/audio_fixtures.h"
#include "support/home_test_rig.h"
#include "support/loopback_speech_to_text.h"

namespace quillora::test {
namespace {

// Audio made on the spot goes through a scripted file choice into the import controller, and the
// tests then read back what that left: returned counts, messages, stored notes and the names in
// the recordings folder. A typical test fills picker.answer, runs importAudioFiles() to its end
// with TaskWaiter and loads the notes afresh from the store. The shared-files test hands paths to
// ShareIntentService instead and waits for the screen to import them by itself. Two tests add a
// database trigger that refuses new notes, to reach the failure path. The fixture gives the rig
// its overrides before it first asks for the home screen.
class ScriptedPicker : public AudioFilePicker {
public:
    // What the next pick returns. Left unset it goes out as nullopt, which is not the same as an
    // empty list, so a test sets it before importing.
    std::optional<QStringList> answer;
    // The extension list passed in is ignored, so a test can hand over a file the real dialog
    // might filter out, such as readme.txt. The const view makes the result a copy, and the answer
    // stays in place for another call.
    QCoro::Task<std::optional<QStringList>> pickFiles(QStringList) override { co_return std::as_const(answer); }
};

// A file that cannot be opened gives an empty array, which never equals the 32 bytes of a real
// digest.
QByteArray digestOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

class HomeImportsTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends the setup and the test body is skipped, so without the tools or
    // the server a test reports that cause and not a chain of later failures.
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        ASSERT_TRUE(AudioFixtures::toolsAvailable()) << "needs sox and ffmpeg";
        ASSERT_TRUE(stt.listening());
        // The overrides, the provider and the folder come before rig.home() at the end, so they
        // are in place when the screen is first asked for.
        rig.transcriberOverride = stt.service.get();
        rig.audioImport = &service;
        TaskWaiter::wait(rig.settings.setTranscriptionProvider(TranscriptionProvider::openai));
        recordingsDir = TaskWaiter::wait(AppStorageDirectoryResolver::instance().audioDirectory());
        rig.home();
    }
    void TearDown() override { Logger::resetPrinter(); }

    // Seconds of tone (one unless told) in `name` (its extension picks the format), made by sox and ffmpeg.
    QString audioFile(const QString& name, const QString& seconds = QStringLiteral("1")) {
        // The counter gives each intermediate tone its own name (tone-1.wav, tone-2.wav), so
        // several calls in one test do not collide. The requested name must also be new within the
        // test, because QFile::copy refuses to overwrite.
        const QString wav = sources.filePath(QStringLiteral("tone-%1.wav").arg(++made));
        // EXPECT and not ASSERT: a fatal assertion returns void and does not compile in a function
        // that returns a QString. The path is therefore returned even when a tool fails.
        EXPECT_TRUE(AudioFixtures::run(QStringLiteral("sox"), {"-n", "-r", "16000", "-c", "1", "-b", "16", wav, "synth",
                                                              seconds, "sine", "440"}));
        const QString path = sources.filePath(name);
        // Lower case is used for choosing the format alone. "Standup.MP3" is encoded as MP3 while
        // the file keeps its upper-case extension.
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix == "wav") {
            EXPECT_TRUE(QFile::copy(wav, path));
        } else {
            // Suffixes other than wav and mp3 get AAC, so a new name needs a container that can
            // hold it, as m4a does.
            const QStringList codec = suffix == "mp3" ? QStringList{"-c:a", "libmp3lame"} : QStringList{"-c:a", "aac"};
            EXPECT_TRUE(AudioFixtures::encode(wav, path, codec)) << name.toStdString();
        }
        return path;
    }
    // Bare file names in QDir's default name order, so two listings can be compared directly as
    // well as by size.
    QStringList recordingsNow() const { return QDir(recordingsDir).entryList(QDir::Files); }
    HomeImportController& imports() { return rig.screen().imports(); }
    // The stored notes newest first.
    QList<VoiceNote> stored() { return TaskWaiter::wait(rig.notes.getAllNotesGlobal()); }
    // Both settings are needed before an import is queued: with the switch on and no key, the
    // queue stays empty, as a later test checks.
    void enableAutoTranscription() {
        TaskWaiter::wait(rig.settings.setAutoTranscribeImports(true));
        TaskWaiter::wait(rig.settings.setOpenAIApiKey(LoopbackSpeechToText::apiKey));
    }
    // Polls up to 500 times with 20 ms between, so at least 10 seconds before giving up. It
    // returns silently in that case, so callers check the notes afterwards. A note that is not
    // found counts as not yet transcribed.
    void waitUntilTranscribed(const QStringList& ids) {
        for (int i = 0; i < 500; ++i) {
            bool all = true;
            for (const QString& id : ids) {
                const auto note = TaskWaiter::wait(rig.notes.getNoteById(id));
                all = all && note && note->isTranscribed;
            }
            if (all) return;
            QTest::qWait(20);
        }
    }

    // Before the rig: its end waits for queued jobs, which still use them.
    LoopbackSpeechToText stt{QStringLiteral("imported words")};
    // Declared before the service, whose constructor takes it: members are built in declaration
    // order.
    ScriptedPicker picker;
    AudioImportService service{AppStorageDirectoryResolver::instance(), picker};
    HomeTestRig rig;
    // Declared after the rig, so this folder is deleted first. Work the rig finishes while it ends
    // must not need the source files.
    QTemporaryDir sources;
    QString recordingsDir;
    int made = 0;
};

TEST_F(HomeImportsTest, RealAudioFilesBecomeNotesWithCopiesAndAreTranscribed) {
    enableAutoTranscription();
    TaskWaiter::wait(rig.settings.setDefaultLanguage(QStringLiteral("de")));
    // Three kinds of name for three title rules: a readable name is kept, a name with a date in it
    // becomes "Import 15.03.2024", and a recorder's numbered name becomes a general title.
    const QStringList files{audioFile(QStringLiteral("Meeting notes.m4a")), audioFile(QStringLiteral("AUD-20240315-WA0001.mp3")),
                            audioFile(QStringLiteral("voice_0042.wav"))};
    // Taken before the import, so the later comparisons show both that the copy is byte for byte
    // the same and that the source did not change.
    QList<QByteArray> before;
    for (const QString& file : files) before << digestOf(file);
    picker.answer = files;
    QSignalSpy progress(&imports(), &HomeImportController::progressStarted);
    QSignalSpy ended(&imports(), &HomeImportController::progressEnded);

    const auto counts = TaskWaiter::wait(imports().importAudioFiles());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->imported, 3);
    EXPECT_EQ(counts->failed, 0);
    // One progress signal covers the whole batch of three files.
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress.at(0).at(0).toString(), "Importing 3 files...");
    EXPECT_EQ(ended.size(), 1);
    EXPECT_TRUE(rig.messages().contains("info: 3 notes imported")) << rig.messages().join(" | ").toStdString();

    // Looked up by title because stored() returns the newest first, which is not the order of the
    // files.
    QHash<QString, VoiceNote> byTitle;
    for (const VoiceNote& note : stored()) byTitle.insert(note.title.value_or(QString()), note);
    // Same order as files: index i below pairs a title with its source and its digest.
    const QStringList titles{"Meeting notes", "Import 15.03.2024", "Imported recording"};
    QStringList ids;
    for (qsizetype i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(titles[i].toStdString());
        ASSERT_TRUE(byTitle.contains(titles[i]));
        const VoiceNote& note = byTitle[titles[i]];
        ids << note.id;
        // A copy under a fresh name in the recordings folder; the source is where it was, unchanged.
        ASSERT_TRUE(note.audioPath);
        EXPECT_EQ(QFileInfo(*note.audioPath).absolutePath(), QFileInfo(recordingsDir).absoluteFilePath());
        EXPECT_NE(QFileInfo(*note.audioPath).fileName(), QFileInfo(files[i]).fileName());
        EXPECT_EQ(QFileInfo(*note.audioPath).suffix(), QFileInfo(files[i]).suffix().toLower());
        EXPECT_EQ(digestOf(*note.audioPath), before[i]);
        EXPECT_EQ(digestOf(files[i]), before[i]);
        // Each source holds a second of tone: its length is read from the file (an MP3
        // encoder pads a frame or two at the ends).
        EXPECT_NEAR(double(note.duration.count()), 1000.0, 120.0);
        EXPECT_FALSE(note.projectId);
        EXPECT_FALSE(note.trashedAt);
        EXPECT_EQ(note.syncStatus, "local_only");
    }
    // Listed at once, and transcribed by the loopback engine in the chosen language.
    for (const QString& id : ids) EXPECT_TRUE(rig.listedIds().contains(id));
    waitUntilTranscribed(ids);
    // Loaded again, since the notes in byTitle were read before the transcription was waited for.
    for (const QString& id : ids) {
        const auto note = TaskWaiter::wait(rig.notes.getNoteById(id));
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->isTranscribed);
        EXPECT_EQ(note->transcript, QString("imported words"));
    }
    EXPECT_EQ(stt.server.lastForm().field("language"), QByteArray("de"));
}

// The card and the player show an imported recording's own length, whatever its format;
// a file the media framework cannot open is still imported, without a length.
TEST_F(HomeImportsTest, AnImportedRecordingHasTheLengthItsFileSays) {
    // 3.3 seconds stays clear of a whole second: with the 120 ms allowance the length lies between
    // 3180 and 3420 ms, which shows as 0:03 whether it is rounded or cut.
    const QStringList files{audioFile(QStringLiteral("Talk.m4a"), "3.3"), audioFile(QStringLiteral("Talk.mp3"), "3.3"),
                            audioFile(QStringLiteral("Talk.wav"), "3.3")};
    // The content is one byte repeated, so it is not Ogg data in spite of its name. It must still
    // count among the four imported.
    QFile broken(sources.filePath(QStringLiteral("Broken.ogg")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\7'));
    broken.close();
    picker.answer = QStringList(files) << broken.fileName();
    const auto counts = TaskWaiter::wait(imports().importAudioFiles());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->imported, 4);
    // The three Talk files share a base name, so the suffix of the stored copy tells them apart.
    QHash<QString, VoiceNote> bySuffix;
    for (const VoiceNote& note : stored()) bySuffix.insert(QFileInfo(note.audioPath.value_or(QString())).suffix(), note);
    for (const char* suffix : {"m4a", "mp3", "wav"}) {
        SCOPED_TRACE(suffix);
        ASSERT_TRUE(bySuffix.contains(suffix));
        // Encoders pad a frame or two at the ends; the length is the file's, not zero.
        EXPECT_NEAR(double(bySuffix[suffix].duration.count()), 3300.0, 120.0);
        EXPECT_EQ(bySuffix[suffix].durationString(), "0:03");
    }
    ASSERT_TRUE(bySuffix.contains("ogg"));
    EXPECT_EQ(bySuffix["ogg"].duration, std::chrono::milliseconds(0));
}

TEST_F(HomeImportsTest, EachFileCountsOnceAndAnUnsupportedOneLeavesNothing) {
    // The upper-case extension is deliberate input: it must be accepted, and the copy's suffix is
    // expected as "mp3" below.
    const QString audio = audioFile(QStringLiteral("Standup.MP3"));
    const QString text = sources.filePath(QStringLiteral("readme.txt"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(text).open(QIODevice::WriteOnly);
    const QStringList copiesBefore = recordingsNow();
    picker.answer = QStringList{audio, text};

    const auto counts = TaskWaiter::wait(imports().importAudioFiles());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->imported, 1);
    EXPECT_EQ(counts->failed, 1);
    // A single failure turns the whole summary into an error message, even though the other file
    // was imported.
    EXPECT_TRUE(rig.messages().contains("error: Imported 1, 1 failed")) << rig.messages().join(" | ").toStdString();
    const QList<VoiceNote> all = stored();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().title, QString("Standup"));
    EXPECT_EQ(QFileInfo(*all.first().audioPath).suffix(), "mp3");
    // Exactly one more file than before: the MP3's copy, and nothing from the text file.
    EXPECT_EQ(recordingsNow().size(), copiesBefore.size() + 1);
    // Automatic transcription is off by default: nothing is queued.
    EXPECT_FALSE(all.first().isTranscribed);
    EXPECT_TRUE(rig.queue.getQueuedNoteIds().isEmpty());
}

// The title stays in the note: it is written in the interface's language of the import.
TEST_F(HomeImportsTest, AProposedTitleIsWrittenInTheInterfaceLanguage) {
    rig.l10n.setLocale(QStringLiteral("sk"));
    picker.answer = QStringList{audioFile(QStringLiteral("voice_0007.wav"))};
    ASSERT_TRUE(TaskWaiter::wait(imports().importAudioFiles()));
    // The language changes between the two imports, so the first note must keep its Slovak title
    // while the second gets a Japanese one.
    rig.l10n.setLocale(QStringLiteral("ja"));
    picker.answer = QStringList{audioFile(QStringLiteral("AUD-20240315-WA0002.wav"))};
    ASSERT_TRUE(TaskWaiter::wait(imports().importAudioFiles()));
    QStringList titles;
    for (const VoiceNote& note : stored()) titles << note.title.value_or(QString());
    // Sorting removes the dependence on storage order. QString compares by code unit, so the Latin
    // "I" comes before the katakana title.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QString::fromUtf8("Importovaná nahrávka"), QString::fromUtf8("インポート 15.03.2024")}));
}

TEST_F(HomeImportsTest, AFailedSaveCountsOnceAndRemovesItsCopy) {
    const QString audio = audioFile(QStringLiteral("kept.wav"));
    const QByteArray source = digestOf(audio);
    const QStringList copiesBefore = recordingsNow();
    // The trigger makes inserts into notes fail inside the database while copying files still
    // works, so the import fails at the save and has a copy to clean up.
    rig.database.execute(QStringLiteral("CREATE TRIGGER no_notes BEFORE INSERT ON notes BEGIN "
                                        "SELECT RAISE(FAIL, 'disk full'); END"));
    picker.answer = QStringList{audio};

    const auto counts = TaskWaiter::wait(imports().importAudioFiles());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->imported, 0);
    EXPECT_EQ(counts->failed, 1);
    EXPECT_TRUE(rig.messages().contains("error: Imported 0, 1 failed")) << rig.messages().join(" | ").toStdString();
    // Compares the names and not just the number, so losing an older recording would fail here as
    // well.
    EXPECT_EQ(recordingsNow(), copiesBefore) << "a copy without a note was left behind";
    EXPECT_EQ(digestOf(audio), source);
}

TEST_F(HomeImportsTest, ImportsGoToTheProjectShownButNeverIntoThePseudoLists) {
    const ProjectModel garden = rig.addProject(QStringLiteral("Garden"));
    // The filter the screen shows, paired with the project a new note should get. No value in
    // shown means all notes, and no value in project means the note belongs to none.
    struct Case {
        std::optional<QString> shown;
        std::optional<QString> project;
    };
    const Case cases[] = {
        {garden.id, garden.id},
        {QStringLiteral("system-scratchpad-project"), QStringLiteral("system-scratchpad-project")},
        {QStringLiteral("__trash__"), std::nullopt},
        {QStringLiteral("__archive__"), std::nullopt},
        {QStringLiteral("__inbox__"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.value_or("all notes").toStdString());
        rig.home().setProjectFilter(c.shown, std::nullopt, std::nullopt);
        rig.waitForNotes();
        // The number goes into both the file name and the typed text, since the store keeps the
        // notes of earlier rounds.
        picker.answer = QStringList{audioFile(QStringLiteral("clip%1.wav").arg(++i))};
        ASSERT_TRUE(TaskWaiter::wait(imports().importAudioFiles()));
        ASSERT_TRUE(TaskWaiter::wait(imports().saveTextNote(QStringLiteral("typed %1").arg(i))));
        int seen = 0;
        for (const VoiceNote& note : stored()) {
            // Picks this round's two notes: the audio one by its title, the typed one by its
            // transcript. In round 3 that is "clip3" and "typed 3", and the four earlier notes are
            // skipped.
            if (note.title != QStringLiteral("clip%1").arg(i) && note.transcript != QStringLiteral("typed %1").arg(i)) continue;
            ++seen;
            EXPECT_EQ(note.projectId, c.project);
            EXPECT_FALSE(note.trashedAt);
        }
        // Without this count the loop would pass even if no note had matched.
        EXPECT_EQ(seen, 2);
    }
}

TEST_F(HomeImportsTest, SharedFilesAreTriedWhateverTheirExtensionAndQueued) {
    enableAutoTranscription();
    const QString odd = sources.filePath(QStringLiteral("from-chat.dat"));
    // A real WAV under an extension that says nothing about audio. The copy keeps "dat" as its
    // suffix and is still transcribed.
    ASSERT_TRUE(QFile::copy(audioFile(QStringLiteral("voice.wav")), odd));
    // Never created, so this entry supplies the one failure in the summary.
    const QString missing = sources.filePath(QStringLiteral("gone.m4a"));
    const QStringList copiesBefore = recordingsNow();
    // The page collects what another program shared once its first frame is up.
    ShareIntentService::instance().addPendingFiles({odd, missing});
    QSignalSpy ended(&rig.screen().imports(), &HomeImportController::progressEnded);
    // Runs the event loop for up to 5 seconds. The test does not call the controller, so the end
    // of progress shows that the screen started the import itself.
    ASSERT_TRUE(ended.wait(5000));
    rig.waitForNotes();
    const QList<VoiceNote> all = stored();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first().title, QString("from-chat"));
    EXPECT_EQ(QFileInfo(*all.first().audioPath).suffix(), "dat");
    EXPECT_EQ(recordingsNow().size(), copiesBefore.size() + 1);
    // The summary may appear after progress has ended, so it is polled for about a second before
    // the check.
    for (int i = 0; i < 100 && !rig.messages().contains("error: Imported 1, 1 failed"); ++i) QTest::qWait(10);
    EXPECT_TRUE(rig.messages().contains("error: Imported 1, 1 failed")) << rig.messages().join(" | ").toStdString();
    waitUntilTranscribed({all.first().id});
    EXPECT_EQ(TaskWaiter::wait(rig.notes.getNoteById(all.first().id))->transcript, QString("imported words"));
    // The list is handed out once.
    EXPECT_FALSE(ShareIntentService::instance().getPendingFiles());
}

TEST_F(HomeImportsTest, WithAutoTranscriptionOnButNoKeyNothingIsQueued) {
    TaskWaiter::wait(rig.settings.setAutoTranscribeImports(true));
    picker.answer = QStringList{audioFile(QStringLiteral("nokey.wav"))};
    ASSERT_TRUE(TaskWaiter::wait(imports().importAudioFiles()));
    // Gives a job queued late, after the import has returned, time to show up before the queue is
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(rig.queue.getQueuedNoteIds().isEmpty());
    EXPECT_FALSE(stored().first().isTranscribed);
}

TEST_F(HomeImportsTest, ATypedTextIsOneTranscribedNoteAndAFailedSaveKeepsIt) {
    // Watches the whole test: the blank text and the successful save must not reopen the dialog,
    // and the failed save must do so once.
    QSignalSpy dialog(&imports(), &HomeImportController::textImportRequested);
    // Text that is only white space is turned down with false and stores nothing.
    EXPECT_FALSE(TaskWaiter::wait(imports().saveTextNote(QStringLiteral("   \n "))));
    EXPECT_TRUE(stored().isEmpty());

    // The spaces in front and the line break at the end are trimmed before saving, as the
    // transcript below shows.
    ASSERT_TRUE(TaskWaiter::wait(imports().saveTextNote(QStringLiteral("  Buy seeds for the garden.\n"))));
    ASSERT_EQ(stored().size(), 1);
    const VoiceNote note = stored().first();
    EXPECT_FALSE(note.title);
    EXPECT_FALSE(note.audioPath);
    EXPECT_EQ(note.transcript, QString("Buy seeds for the garden."));
    EXPECT_TRUE(note.isTranscribed);
    EXPECT_EQ(note.transcriptionProvider, QString("manual"));
    // An exact match, so the rig's clock must give the same time here as it did during the save.
    EXPECT_EQ(note.createdAt, rig.database.now());
    EXPECT_TRUE(rig.listedIds().contains(note.id));
    EXPECT_TRUE(rig.messages().contains("info: 1 note imported"));
    EXPECT_TRUE(rig.queue.getQueuedNoteIds().isEmpty());
    EXPECT_EQ(dialog.size(), 0);

    // Added after the first save, which had to succeed. From here on new notes are refused, while
    // the one already stored stays readable.
    rig.database.execute(QStringLiteral("CREATE TRIGGER no_notes BEFORE INSERT ON notes BEGIN "
                                        "SELECT RAISE(FAIL, 'disk full'); END"));
    // Clears the earlier "1 note imported", which would otherwise make the last check fail.
    rig.shown.clear();
    const QString typed = QStringLiteral("A long thought I do not want to type again.");
    EXPECT_FALSE(TaskWaiter::wait(imports().saveTextNote(typed)));
    ASSERT_EQ(dialog.size(), 1);
    // The first argument is the text exactly as typed and the second is the error to show with it.
    EXPECT_EQ(dialog.at(0).at(0).toString(), typed);
    EXPECT_TRUE(dialog.at(0).at(1).toString().startsWith("Error saving: ")) << dialog.at(0).at(1).toString().toStdString();
    EXPECT_EQ(stored().size(), 1);
    EXPECT_FALSE(rig.messages().contains("info: 1 note imported"));
}

}  // namespace
}  // namespace quillora::test
