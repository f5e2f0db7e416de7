#pragma once

#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

#include "core/services/audio/audio_import_service.h"
#include "core/services/llm_service.h"
#include "core/services/merge/note_merge_service.h"
#include "core/services/settings/settings_service.h"
#include "core/services/transcription/audio_transcriber.h"
#include "core/services/transcription/notes_repository_transcription_store.h"
#include "core/services/transcription/settings_service_transcription_settings.h"
#include "core/services/transcription/transcription_queue.h"
#include "core/widgets/snackbar_queue.h"
#include "fakes/fake_audio_player_platform.h"
#include "fakes/fake_audio_recorder_platform.h"
#include "fakes/fake_recorder_settings.h"
#include "fakes/fake_task_reminder_scheduler.h"
#include "features/home/screens/home_screen_controller.h"
#include "core/services/audio/audio_player_service.h"
#include "core/services/audio/audio_recorder_service.h"
#include "core/services/audio/player_notifier.h"
#include "l10n/l10n_scope.h"
#include "fakes/fake_vault_service.h"
#include "features/home/screens/home_controller.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {

// The home controller over real repositories, settings store and transcription queue on a
// test database. The queue transcribes through `transcriber` (a fixed answer unless a
// test installs its own); recordings live in a private folder.
class HomeTestRig {
public:
    // Answers every recording with `text` (empty: a failure), after `delayMs`.
    class ScriptedTranscriber : public AudioTranscriber {
    public:
        QString text = QStringLiteral("buy milk and bread");
        int delayMs = 0;
        QStringList paths;
        QCoro::Task<std::optional<TranscriptionResult>> transcribe(QString audioPath, std::optional<QString>, bool,
                                                                   bool) override;
    };

    HomeTestRig();
    ~HomeTestRig();

    // The sizes and loading flags of every state a controller published.
    struct PublishedStates {
        QList<QPair<int, bool>> states;  // rows, loading
        bool sawNotLoadingWithRows(int rows) const {
            for (const auto& [n, loading] : states)
                if (n == rows && !loading) return true;
            return false;
        }
        QString describe() const {
            QStringList parts;
            for (const auto& [n, loading] : states) parts << QString::number(n) + (loading ? "L" : "");
            return parts.join(' ');
        }
    };

    // What a home controller is made with over these repositories, settings and vault, with
    // the test database's clock (merge, queue, vault lock and language model stay unset).
    static HomeController::Dependencies homeDependencies(TestDatabase& database, NotesRepository& notes,
                                                         ProjectsRepository& projects, TagsRepository& tags,
                                                         TasksRepository& tasks, SettingsService& settings,
                                                         VaultCipher& vault);
    // This rig's: the above with its merge and queue, a lock that drops the fake vault's
    // key, and `makeLlm`.
    HomeController::Dependencies homeDependencies();
    // What a home page's controller over `home` is made with: this rig's store, scripted
    // microphone, queue, messages, clipboard and texts.
    HomeScreenController::Dependencies screenDependencies(HomeController& home);

    // The controller, made on first use; its initial load has ended when this returns.
    // With `record`, `published` holds every state from the first on.
    HomeController& home(bool record = false);
    PublishedStates published;
    // A home page's controller over the scripted microphone (made on first use; `reset`
    // drops it as a closed page would).
    HomeScreenController& screen();
    void closeScreen() { screen_.reset(); }
    // Drops the page's controller and the home controller, as a closed page does.
    void closePage();
    // Starts a recording with the page's button and waits until it runs.
    void startRecording();
    // Puts `bytes` bytes into the running recording's file and stops it with the button.
    void stopRecording(int bytes = 2000);
    QStringList messages() const;
    // Waits for the reload started by the last call, or for any reload when none runs.
    void waitForNotes(int timeoutMs = 5000);

    // A stored note: recorded `minutesAgo` before the test clock, with the given fields
    // and whatever `edit` changes before it is stored.
    VoiceNote addNote(const QString& id, int minutesAgo, std::optional<QString> transcript = std::nullopt,
                      std::optional<QString> projectId = std::nullopt,
                      const std::function<void(VoiceNote&)>& edit = {});
    void save(const VoiceNote& note) { TaskWaiter::wait(notes.saveNote(note)); }
    ProjectModel addProject(const QString& name, const QString& icon = QStringLiteral("📁"), bool locked = false);
    // A recording file of `bytes` bytes in the recordings folder.
    QString recordingFile(const QString& name, int bytes = 2000);
    QStringList listedIds() const;

    TestDatabase database;
    QTemporaryDir recordings;
    SettingsService settings;
    FakeVaultService vault;
    FakeTaskReminderScheduler reminders;
    NotesRepository notes;
    ProjectsRepository projects;
    TagsRepository tags;
    TasksRepository tasks;
    // The merge's converter joins every recording unless `joinFails`.
    bool joinFails = false;
    NoteMergeService merge;
    NotesRepositoryTranscriptionStore noteStore;
    SettingsServiceTranscriptionSettings transcriptionSettings;
    ScriptedTranscriber transcriber;
    // When set, the queue transcribes through it instead of `transcriber`.
    AudioTranscriber* transcriberOverride = nullptr;
    // The home controller's language-model client for syntheses (none: they fail).
    std::function<std::unique_ptr<LLMService>()> makeLlm;
    // The page's audio import (none: importing audio does nothing) and its clipboard.
    AudioImportService* audioImport = nullptr;
    QStringList clipboard;
    // What the queue put on the clipboard after its transcriptions.
    QStringList queueCopied;
    TranscriptionQueue queue;
    FakeAudioRecorderPlatform* microphone = new FakeAudioRecorderPlatform();
    FakeRecorderSettings recorderSettings;
    AudioRecorderService recorder;
    // The page's player over a fake platform player (`playerPlatform`); given to the page and
    // its view models only with `withPlayer`.
    bool withPlayer = false;
    FakeAudioPlayerPlatform* playerPlatform = new FakeAudioPlayerPlatform();
    AudioPlayerService playerService{std::unique_ptr<AudioPlayerPlatform>(playerPlatform)};
    PlayerNotifier player{playerService};
    SnackbarQueue snackbars;
    L10nScope l10n{QStringLiteral("en")};
    // Every message the page showed, as "kind: text".
    QStringList shown;
    // The settings sections the page asked to open.
    QStringList settingsOpened;
    // The page's vault unlock (its password dialog): counted, and answered with this
    // (true opens the fake vault); unset, it is cancelled.
    std::function<bool()> answerUnlock;
    int unlocksAsked = 0;
    // When set, the page's unlock runs this instead (a window test's real dialog).
    std::function<QCoro::Task<bool>()> unlockWith;
    // The unlock before a recording, whose dialog also offers the inbox: counted as above
    // and answered with this (opened opens the fake vault); unset, from `answerUnlock`.
    std::function<VaultPasswordPrompt::Unlock()> answerRecordingUnlock;
    // When set, the recording's unlock runs this instead (a window test's real dialog).
    std::function<QCoro::Task<VaultPasswordPrompt::Unlock>()> recordingUnlockWith;

private:
    std::unique_ptr<HomeController> home_;
    std::unique_ptr<HomeScreenController> screen_;
};

}  // namespace quillora::test
