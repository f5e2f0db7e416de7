#pragma once

#include "core/utils/life_guard.h"
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "features/home/screens/locked_project_gate.h"

namespace quillora {

class AudioImportService;
class HomeController;
class L10n;
class NotesRepository;
class SettingsService;
class SnackbarQueue;
class TranscriptionQueue;

// The home screen's imports: audio files picked in the open-file dialog, files shared
// into the application, and a typed or pasted text. Each becomes a note in the project
// shown (none for all notes and the pseudo lists); audio is copied into the recordings
// folder under a new name (the source is only read) and queued for transcription when
// the settings ask for it. Every file counts once, as imported or as failed; a file that
// failed leaves no copy behind.
class HomeImportController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isImporting READ isImporting NOTIFY importingChanged)

public:
    struct Dependencies {
        HomeController* home = nullptr;
        NotesRepository* notes = nullptr;
        SettingsService* settings = nullptr;
        TranscriptionQueue* queue = nullptr;
        AudioImportService* audioImport = nullptr;
        SnackbarQueue* snackbars = nullptr;
        std::function<const L10n&()> texts;
        std::function<QDateTime()> clock;
        // Imports into a locked project while the vault is closed ask for it first.
        LockedProjectGate::Opener openVault;
    };

    struct Counts {
        int imported = 0;
        int failed = 0;
    };

    static constexpr int messageMs = 2000;

    explicit HomeImportController(Dependencies dependencies, QObject* parent = nullptr);
    ~HomeImportController() override;

    bool isImporting() const { return isImporting_; }

    Q_INVOKABLE void importAudio();
    QCoro::Task<std::optional<Counts>> importAudioFiles();
    Q_INVOKABLE void handleSharedFiles(const QStringList& files);
    QCoro::Task<Counts> importSharedFiles(QStringList files);
    // Asks the view for the text dialog.
    Q_INVOKABLE void requestTextImport();
    Q_INVOKABLE void importText(const QString& text);
    QCoro::Task<bool> saveTextNote(QString text);

signals:
    void importingChanged();
    // A dialog the user cannot dismiss, with its text, until `progressEnded`.
    void progressStarted(const QString& text);
    void progressEnded();
    // Open the text dialog holding `text`, with `error` shown in it when not empty.
    void textImportRequested(const QString& text, const QString& error);

private:
    QCoro::Task<Counts> importFiles(QStringList files, bool checkExtension, QString logTag);
    // The gate of a locked project, then the new notes' project.
    QCoro::Task<std::optional<QString>> projectForNewNotes();
    void say(const QString& text, bool error);

    Dependencies deps_;
    bool isImporting_ = false;
    LifeGuard guard_;
};

}  // namespace quillora
