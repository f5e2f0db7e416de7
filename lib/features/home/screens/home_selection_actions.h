#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/tables/writing_styles_table.h"
#include "core/notes/models/voice_note.h"

namespace quillora {

class HomeController;
class L10n;
class LLMService;
class NotesRepository;
class PlayerNotifier;
class ProjectsRepository;
class SettingsService;
class SnackbarQueue;
class VaultCipher;
class WritingStyleRepository;


// What the home screen's selection bar does to the selected notes (copy, rewrite in a
// style, merge, move, share, delete) and the rewrite a card starts for its own note.
// Each action reads the selection when it starts. Questions go to the view as signals
// (a confirmation, the style picker, the move sheet) and come back through the answer
// invokables; an action whose page has gone ends without a word.
class HomeSelectionActions : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        HomeController* home = nullptr;
        NotesRepository* notes = nullptr;
        ProjectsRepository* projects = nullptr;  // the moved notes' new project's name
        WritingStyleRepository* styles = nullptr;
        SettingsService* settings = nullptr;  // the export content type
        SnackbarQueue* snackbars = nullptr;
        PlayerNotifier* player = nullptr;     // optional
        std::function<std::unique_ptr<LLMService>()> makeLlm;
        std::function<void(const QString&)> copyText;
        // Answers where recordings were saved (empty: a text was shared, or the user cancelled).
        std::function<QCoro::Task<QStringList>(QList<VoiceNote>, QString contentType, L10n texts)> shareNotes;
        // Opens the move sheet for the selection; its choice comes back through moveTo.
        std::function<void()> openMoveSheet;
        // Whether the vault is open; a move into a locked project needs it.
        const VaultCipher* vault = nullptr;
        // The unlock flow with its dialog, true when the vault is open at its end.
        std::function<QCoro::Task<bool>()> openVault;
        // Opens the note page on a note (the merged note).
        std::function<void(const VoiceNote&)> openNote;
        std::function<const L10n&()> texts;
        std::function<QDateTime()> clock;
    };

    static constexpr int messageMs = 2000;

    explicit HomeSelectionActions(Dependencies dependencies, QObject* parent = nullptr);
    ~HomeSelectionActions() override;

    Q_INVOKABLE void copySelected();
    Q_INVOKABLE void rewriteSelected();
    // A card's own rewrite action, without a selection.
    Q_INVOKABLE void rewriteNote(const QString& noteId);
    Q_INVOKABLE void mergeSelected();
    Q_INVOKABLE void moveSelected();
    Q_INVOKABLE void shareSelected();
    Q_INVOKABLE void deleteSelected();

    // Answers of the view.
    Q_INVOKABLE void answerConfirmation(bool confirmed);
    Q_INVOKABLE void chooseStyle(const QString& styleId);
    // The picker closed; without a choice made before, it answers none.
    Q_INVOKABLE void stylePickerClosed();
    // The move sheet's choice: a project id or PseudoViewIds::inbox for none.
    Q_INVOKABLE void moveTo(const QString& target);

    // The same actions, awaitable (tests).
    QCoro::Task<void> rewriteSelectedAsync();
    QCoro::Task<void> rewriteNoteInStyle(VoiceNote note);
    QCoro::Task<void> mergeSelectedAsync();
    QCoro::Task<void> moveSelectedAsync();
    QCoro::Task<void> moveToAsync(QString target);
    QCoro::Task<void> shareSelectedAsync();
    QCoro::Task<void> deleteSelectedAsync();

    // The placeholder a rewrite shows until the model answers, titled with the style's
    // name as shown in the interface's language.
    static VoiceNote rewritePlaceholder(const VoiceNote& source, const WritingStyle& style, const L10n& texts,
                                        const QDateTime& now);

signals:
    // tone: "destructive" (red), "accent" or "warning" (orange) for the confirming button.
    void confirmationRequested(const QString& title, const QString& message, const QString& confirmText,
                               const QString& tone);
    // The picker opens at once and shows its progress until `stylesLoaded`.
    void stylePickerRequested();
    // Each: id, name, icon, language ("DE"; empty for none), builtIn.
    void stylesLoaded(const QVariantList& styles);
    // A long step runs: a progress dialog that cannot be dismissed until `busyEnded`.
    void busyStarted(const QString& text);
    void busyEnded();

    // Internal: the view's answers, awaited by the running action.
    void confirmationAnswered(bool confirmed);
    void styleAnswered(const QString& styleId);

private:
    const L10n& texts() const { return deps_.texts(); }
    void say(const QString& text, bool error = false);
    QList<VoiceNote> selectedNotes() const;
    std::optional<VoiceNote> listedNote(const QString& id) const;
    QCoro::Task<bool> ask(QString title, QString message, QString confirmText, QString tone);
    QCoro::Task<std::optional<WritingStyle>> pickStyle();
    QCoro::Task<void> stopPlaybackOf(QSet<QString> noteIds);
    QCoro::Task<void> reloadList();

    Dependencies deps_;
    bool awaitingConfirmation_ = false;
    bool awaitingStyle_ = false;
    // The notes a move sheet was opened for, until it answers.
    struct PendingMove {
        QStringList ids;
        int count = 0;
    };
    std::optional<PendingMove> pendingMove_;
    LifeGuard guard_;
};

}  // namespace quillora
