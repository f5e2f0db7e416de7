#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/notes/note_detail_state.h"
#include "core/services/notes/readable_note.h"
#include "l10n/l10n.h"

namespace quillora {

class NotesRepository;
class ProjectsRepository;
class SettingsService;
class TagsRepository;
class TasksRepository;
class VaultCipher;

// The state of one note's page and every change the page makes to that note, each
// through the repositories. One controller per note id lives as long as the process;
// the page comes and goes. A mutation answers false (and changes nothing) when the
// note is not loaded or the store fails, so callers can tell the user.
class NoteDetailController : public QObject {
    Q_OBJECT
public:
    struct Services {
        NotesRepository* notes = nullptr;
        ProjectsRepository* projects = nullptr;
        TagsRepository* tags = nullptr;
        TasksRepository* tasks = nullptr;
        SettingsService* settings = nullptr;
        const VaultCipher* vault = nullptr;
    };

    // The load starts on the next turn of the event loop.
    NoteDetailController(QString noteId, Services services, QObject* parent = nullptr);
    ~NoteDetailController() override;

    const QString& noteId() const { return noteId_; }
    const NoteDetailState& state() const { return state_; }
    const Services& services() const { return services_; }
    // The catalogue of the language the state's error is written in, asked when the error
    // comes (English until a page says which).
    void setTexts(std::function<L10n()> texts) { texts_ = std::move(texts); }

    void updateNote(const VoiceNote& note);
    void resetProcessingState();
    void setTranscribeProgress(const QString& label);
    void setTranscribeLabel(const QString& label);
    void incrementTranscribeElapsed();
    void setTranscribing(bool value);
    void setSummarizing(bool value);
    void setGeneratingTags(bool value);
    void setRewriting(bool value);
    void setEditing(bool value);
    void setEditingTranscript(bool value);
    void setEditingSummary(bool value);
    void setQuickRecording(bool value);
    void setQuickRecordingDuration(std::chrono::seconds value);

    QCoro::Task<void> reloadTags();
    QCoro::Task<void> reloadTask();

    QCoro::Task<bool> saveTitle(QString text);
    QCoro::Task<bool> saveTranscript(QString text);
    QCoro::Task<bool> saveSummary(QString text);
    QCoro::Task<bool> setKeepAudioForever(bool keep);
    QCoro::Task<bool> togglePin();
    QCoro::Task<bool> toggleArchive();
    QCoro::Task<bool> moveToProject(std::optional<QString> projectId);
    QCoro::Task<bool> moveToTrash();
    QCoro::Task<bool> permanentlyDelete();
    QCoro::Task<bool> restoreFromTrash();
    QCoro::Task<bool> removeTag(TagModel tag);
    QCoro::Task<QList<TagModel>> addTagsByNames(QStringList names);
    QCoro::Task<bool> deleteTask();
    QCoro::Task<bool> completeTask();
    QCoro::Task<bool> uncompleteTask();

signals:
    void stateChanged();
    // The first load has ended, found or not.
    void loadFinished();

private:
    void apply(const NoteDetailStateChanges& changes);
    // The loaded note with one field changed.
    template <class T>
    VoiceNote changedNote(std::optional<T> VoiceNoteChanges::*field, T value) const;
    QCoro::Task<void> load();
    QCoro::Task<void> loadProject(QString projectId);
    QCoro::Task<void> loadTags(QString noteId);
    QCoro::Task<void> loadTask(QString noteId);
    QCoro::Task<void> loadSettings();
    // False (and the failure printed) when the store call throws, or once the controller is gone.
    QCoro::Task<bool> succeeded(const char* verb, QCoro::Task<void> call);

    QString noteId_;
    Services services_;
    NoteDetailState state_;
    std::function<L10n()> texts_;
    LifeGuard guard_;
};

}  // namespace quillora
