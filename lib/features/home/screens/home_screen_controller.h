#pragma once

#include "core/utils/life_guard.h"
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/transcription_status.h"
#include "features/home/screens/locked_project_gate.h"
#include "core/notes/models/auto_transcribe_result.h"
#include "core/services/audio/recording_file.h"

namespace quillora {

class AudioImportService;
class AudioRecorderService;
class DesktopService;
class FloatingBubbleService;
class HomeController;
class HomeImportController;
class HomeSynthesisController;
class L10n;
class NotesRepository;
class PlayerNotifier;
class ProjectsRepository;
class SettingsService;
class SnackbarQueue;
class TagsRepository;
class TranscriptionQueue;
struct ElevenLabsRealtimeState;
struct VoiceNote;

// The home page's life: it follows the transcription queue (transcribing marks, patched
// cards, the messages of finished and failed jobs), the hold-to-talk recording and its
// errors, the floating bubble and the live transcript, and runs the page's own
// recording (start, stop, the test that the file holds audio, the new note, automatic
// transcription). One per shown home page; a recording still running when the page
// goes away is stopped and saved.
class HomeScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool isLocalRecording READ isLocalRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool isDesktopRecording READ isDesktopRecording NOTIFY recordingChanged)
    Q_PROPERTY(QString recordingTimeText READ recordingTimeText NOTIFY recordingChanged)
    Q_PROPERTY(bool isRealtimeActive READ isRealtimeActive NOTIFY realtimeChanged)
    Q_PROPERTY(QString liveTranscript READ liveTranscript NOTIFY realtimeChanged)
    Q_PROPERTY(QString playingNoteId READ playingNoteId NOTIFY playbackChanged)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY playbackChanged)
    // The playback position (0 to 1) in the player's current note.
    Q_PROPERTY(double playbackProgressValue READ playbackProgressValue NOTIFY playbackChanged)
    // The imports and the project synthesis, with their own signals (home_sheets.qml).
    Q_PROPERTY(QObject* imports READ importsObject CONSTANT)
    Q_PROPERTY(QObject* synthesis READ synthesisObject CONSTANT)

public:
    struct Dependencies {
        HomeController* home = nullptr;
        NotesRepository* notes = nullptr;
        AudioRecorderService* recorder = nullptr;
        SettingsService* settings = nullptr;
        TranscriptionQueue* queue = nullptr;
        SnackbarQueue* snackbars = nullptr;
        // Optional: the hold-to-talk layer, the floating bubble and the player.
        DesktopService* desktop = nullptr;
        FloatingBubbleService* bubble = nullptr;
        PlayerNotifier* player = nullptr;
        // The sheets and imports: the tag filter, the move sheet, the audio picker and
        // the clipboard of the synthesis sheet.
        ProjectsRepository* projects = nullptr;
        TagsRepository* tags = nullptr;
        AudioImportService* audioImport = nullptr;
        std::function<void(const QString&)> copyText;
        // The texts of the active language.
        std::function<const L10n&()> texts;
        std::function<QDateTime()> clock;
        // The vault's unlock with its password dialog: a recording, an import or a
        // synthesis of a locked project while the vault is closed asks for it first.
        LockedProjectGate::Opener openVault;
        // The same before a recording, offering the inbox instead.
        LockedProjectGate::RecordingOpener openVaultForRecording;
        // Opens the settings at a section ("transcription"); the way on from a recording
        // that could not be transcribed.
        std::function<void(const QString& section)> openSettings;
    };

    // The home screen shows its messages this long.
    static constexpr int messageMs = 2000;
    static constexpr int desktopErrorMs = 5000;
    static constexpr int playerErrorMs = 5000;
    // Long enough to reach the message's settings button.
    static constexpr int untranscribedMs = 6000;
    // The list is re-read this long after a hold-to-talk or bubble recording ends.
    static constexpr int reloadAfterExternalRecordingMs = 800;
    static constexpr qint64 emptyRecordingBytes = RecordingFile::emptyBytes;
    static constexpr int liveTranscriptChars = 300;

    explicit HomeScreenController(Dependencies dependencies, QObject* parent = nullptr);
    ~HomeScreenController() override;

    // The big record button: stops whichever recording runs, else starts the page's own.
    Q_INVOKABLE void toggleRecording();
    // The small button of the expanded list; collapses the list before it records.
    Q_INVOKABLE void onMiniRecordTap();
    QCoro::Task<void> startRecording();
    QCoro::Task<void> stopRecording();
    Q_INVOKABLE void togglePlayback(const QString& noteId);
    Q_INVOKABLE double playbackProgress(const QString& noteId) const;
    // The application came back to the foreground.
    Q_INVOKABLE void onResumed();

    // Sheets, imports and synthesis. Each sheet is opened through its signal with a
    // session object the view shows; the move sheet's answer comes as moveTargetChosen.
    Q_INVOKABLE void openTagFilter();
    Q_INVOKABLE void openMoveSheet();
    Q_INVOKABLE void importAudioFiles();
    Q_INVOKABLE void importText();
    Q_INVOKABLE void startSynthesis();
    HomeImportController& imports() { return *imports_; }
    HomeSynthesisController& synthesis() { return *synthesis_; }

    bool isRecording() const;
    bool isLocalRecording() const { return isLocalRecording_; }
    bool isDesktopRecording() const { return isDesktopRecording_; }
    std::chrono::seconds recordingDuration() const;
    QString recordingTimeText() const;
    bool isRealtimeActive() const { return isRealtimeActive_; }
    // The live text as shown: "…" and the last 300 characters of a longer text.
    QString liveTranscript() const;
    QString playingNoteId() const;
    bool isPlaying() const;
    double playbackProgressValue() const;

    // "M:SS" with whole minutes (0:07, 62:05).
    static QString minutesAndSeconds(std::chrono::seconds duration);

signals:
    void recordingChanged();
    void realtimeChanged();
    void playbackChanged();
    // The list should scroll to its top (a new note was put there).
    void scrollToTopRequested();
    // A TagFilterSheetController / MoveToProjectSheetController for the view's sheet.
    void tagFilterRequested(QObject* sheet);
    void moveSheetRequested(QObject* sheet);
    // The selected notes' destination: a project id or PseudoViewIds::inbox.
    void moveTargetChosen(const QString& target);

private:
    enum class ViewKind { normal, trash, otherPseudo };

    void onQueueStatus(const TranscriptionStatus& status);
    QCoro::Task<void> patchFromStore(QString noteId, TranscriptionJobStatus status);
    void onDesktopRecordingState(bool recording);
    void onBubbleRecordingState(bool recording);
    void onRealtimeState(const ElevenLabsRealtimeState& state);
    void onRecorderStopped(std::optional<QString> path, int seconds);
    QCoro::Task<void> handleRecordingStopped(std::optional<QString> path, int seconds);
    QCoro::Task<void> reloadLater();
    void syncFloatingBubbleRecordingState();
    // A new player error: a red message that stays until "OK"; it clears the error however
    // it leaves the bar, so that the same failure is told again next time.
    void onPlayerState();
    void showMessage(const QString& text, bool error, int durationMs = messageMs);
    // A recording saved but not transcribed (no engine, no key) is told with the way to
    // the transcription settings; the other answers are said where they arise or not at all.
    void tellUntranscribed(AutoTranscribeResult result);
    void setLocalRecording(bool recording);
    ViewKind viewKind() const;
    const L10n& texts() const;
    static bool holdsAudio(const std::optional<QString>& path);
    // Ends a recording the page left running: stops the recorder and saves the note.
    static QCoro::Task<void> finishAbandonedRecording(Dependencies deps, std::optional<QString> pendingPath,
                                                      std::optional<QString> projectId, int seconds);
    QObject* importsObject() const;
    QObject* synthesisObject() const;

    Dependencies deps_;
    HomeImportController* imports_ = nullptr;
    HomeSynthesisController* synthesis_ = nullptr;
    QPointer<QObject> openSheet_;
    // The page may outlive the container that owns the recorder (a window torn down in
    // either order): its destructor touches the recorder only while it exists.
    QPointer<AudioRecorderService> recorderAlive_;
    bool isLocalRecording_ = false;
    std::chrono::seconds localDuration_{0};
    QTimer recordingTimer_;
    bool isStopping_ = false;
    std::optional<QString> pendingRecordingPath_;
    bool isRealtimeActive_ = false;
    QString realtimeText_;
    bool isDesktopRecording_ = false;
    std::chrono::seconds desktopDuration_{0};
    QTimer desktopTimer_;
    QList<QMetaObject::Connection> connections_;
    std::optional<QString> lastPlayerError_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
