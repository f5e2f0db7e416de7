#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "features/home/screens/locked_project_gate.h"

namespace quillora {

class HomeController;
class L10n;
class NotesRepository;
class SnackbarQueue;
class SynthesisResultSheetController;

// The synthesis of the project the home screen shows: the choice between the stored
// synthesis and a new one, the progress while the model writes, the messages of the
// outcomes, and the result sheet whose save stores the synthesis as a note once.
class HomeSynthesisController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSynthesizing READ isSynthesizing NOTIFY synthesizingChanged)

public:
    struct Dependencies {
        HomeController* home = nullptr;
        NotesRepository* notes = nullptr;
        SnackbarQueue* snackbars = nullptr;
        std::function<void(const QString&)> copyText;
        std::function<const L10n&()> texts;
        // Asks for the vault's password before a locked project is synthesised.
        LockedProjectGate::Opener openVault;
    };

    static constexpr int messageMs = 2000;

    explicit HomeSynthesisController(Dependencies dependencies, QObject* parent = nullptr);
    ~HomeSynthesisController() override;

    bool isSynthesizing() const { return isSynthesizing_; }

    // The menu's entry: the choice when a synthesis is stored, else a new synthesis. A
    // locked project while the vault is closed asks for the password first, and stops
    // with the locked message when the vault stays closed.
    Q_INVOKABLE void synthesizeCurrentProject();
    QCoro::Task<void> synthesizeCurrentProjectAsync();
    // The choice's two answers.
    Q_INVOKABLE void viewStoredSynthesis();
    Q_INVOKABLE void regenerate();
    QCoro::Task<void> doSynthesis();
    // The sheet shown last (tests look at it).
    SynthesisResultSheetController* shownResult() const;

signals:
    void synthesizingChanged();
    // Offer viewing the stored synthesis or making a new one; `lastSynthesized` is the
    // day it was made as the interface language writes a date, empty when unknown.
    void choiceRequested(const QString& lastSynthesized);
    void progressStarted(const QString& text);
    void progressEnded();
    // Show the result sheet with this session (a SynthesisResultSheetController).
    void resultRequested(QObject* sheet);

private:
    void showResult(const QString& text);
    void sayError(const QString& text);

    Dependencies deps_;
    bool isSynthesizing_ = false;
    QPointer<SynthesisResultSheetController> result_;
    LifeGuard guard_;
};

}  // namespace quillora
