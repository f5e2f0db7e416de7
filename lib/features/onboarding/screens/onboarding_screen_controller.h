#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/platform/platform_features.h"
#include "features/onboarding/diagnostics/onboarding_action.h"
#include "features/onboarding/widgets/groq_key_capture.h"
#include "features/onboarding/widgets/onboarding_press_tracker.h"

namespace quillora {

class DemoDatabaseImport;
class L10nScope;
class OnboardingDiagnostics;
class OnboardingService;
class SettingsService;
class SnackbarQueue;
class WhisperModelDownloadController;

// The first-run pages: welcome, the choice of a provider (a Groq key, the user's own
// provider, a local Whisper model, later, or the sample database), the optional AI page
// and the features. Leaving, by finishing or skipping, stores its flag in the background
// and hands over to the home screen at once (`finished`). Every tracked press feeds the
// first-run diagnostics, which watch for presses that get no answer; they see which
// control was pressed and on which page, never what was typed.
class OnboardingScreenController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int currentPage READ currentPage NOTIFY pageChanged)
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    Q_PROPERTY(bool showDemoCard READ showDemoCard NOTIFY changed)
    Q_PROPERTY(bool importingDemo READ importingDemo NOTIFY changed)
    // "", "progress" (downloading) or "imported" (the restart notice).
    Q_PROPERTY(QString demoDialog READ demoDialog NOTIFY changed)
    Q_PROPERTY(QObject* keyCapture READ keyCaptureObject CONSTANT)
    Q_PROPERTY(QObject* whisperDialogs READ whisperDialogsObject CONSTANT)
    Q_PROPERTY(QString aiStudioAddress READ aiStudioAddress CONSTANT)
    // The features page's rows: [{icon, textKey}].
    Q_PROPERTY(QVariantList featureRows READ featureRows CONSTANT)

public:
    static constexpr int pages = 4;

    struct Dependencies {
        OnboardingService* service = nullptr;
        OnboardingDiagnostics* diagnostics = nullptr;
        SettingsService* settings = nullptr;
        L10nScope* l10n = nullptr;
        SnackbarQueue* snackbars = nullptr;
        // Groq's answer to a key (the capture's check).
        std::function<QCoro::Task<GroqKeyVerdict>(QString key)> validateGroqKey;
        std::function<std::optional<QString>()> readClipboard;  // default: the system's
        std::function<bool(const QUrl&)> openUrl;                // default: the desktop's
        GroqKeyCapture::Wait wait;                               // default: a timer
        // Whether the sample database may be offered: nothing to transcribe with is set
        // up and the store holds no note.
        std::function<QCoro::Task<bool>()> demoOffered;
        std::function<std::unique_ptr<DemoDatabaseImport>()> demoImport;
        // Opens the settings screen and completes once it has been closed.
        std::function<QCoro::Task<void>()> openSettings;
        WhisperModelDownloadController* whisperDialogs = nullptr;
        // How the local engine's model is found ("Later" keeps an engine that can run).
        std::function<QCoro::Task<bool>(QString modelName)> localModelCheck;
        // The restart notice's button: restarts the program (see AppRestart); default: the
        // event loop ends.
        std::function<void()> exitApplication;
    };

    explicit OnboardingScreenController(Dependencies dependencies, QObject* parent = nullptr);
    ~OnboardingScreenController() override;

    int currentPage() const { return page_; }
    int pageCount() const { return pages; }
    bool showDemoCard() const { return showDemoCard_; }
    bool importingDemo() const { return importingDemo_; }
    QString demoDialog() const { return demoDialog_; }
    GroqKeyCapture& keyCapture() { return *keyCapture_; }
    QString aiStudioAddress() const { return QStringLiteral("aistudio.google.com/app/apikey"); }
    QVariantList featureRows() const { return featureRowsFor(PlatformFeatures::current()); }
    // The bubble and sharing from other applications are offered only where they exist.
    static QVariantList featureRowsFor(const PlatformFeatures& features);

    // The offline-model dialogs the local-Whisper path shows; a finished download moves
    // the pages on.
    void setWhisperDialogs(WhisperModelDownloadController* dialogs);

    // The configuration check; the demo card shows once it allows it.
    QCoro::Task<void> start();

    // The view arrived on `page` (a button or a swipe).
    Q_INVOKABLE void showPage(int page);
    Q_INVOKABLE void nextPage();
    // "Later": no transcription until the user chooses an engine (one that can run
    // already stays), then the next page.
    Q_INVOKABLE void setUpLater();
    QCoro::Task<void> setUpLaterAsync();
    // After a saved key: straight to the features, past the AI page.
    Q_INVOKABLE void continueAfterSetup();
    Q_INVOKABLE void openProviderSettings();
    Q_INVOKABLE void openAiSettings();
    Q_INVOKABLE void downloadWhisper();
    Q_INVOKABLE void importDemo();
    Q_INVOKABLE void complete();
    Q_INVOKABLE void skip();
    // Enter in the key field.
    Q_INVOKABLE void submitKey();
    // The restart notice's button.
    Q_INVOKABLE void restartNow();

    // Pointer events of a tracked control (`action` is its OnboardingAction's name).
    Q_INVOKABLE void pointerDown(const QString& action, int pointerId, double x, double y, bool primaryOnly);
    Q_INVOKABLE void pointerMove(int pointerId, double x, double y);
    Q_INVOKABLE void pointerUp(int pointerId);
    Q_INVOKABLE void pointerCancel(int pointerId);

    // The application's lifecycle ("resumed", "paused", ...).
    void lifecycleChanged(const QString& state);

    QCoro::Task<void> openSettingsAsync(OnboardingAction action);
    QCoro::Task<void> importDemoAsync();
    QCoro::Task<void> leave(bool completed);

signals:
    void pageChanged();
    void changed();
    // The user is done with the pages: the home screen takes over.
    void finished();

private:
    QObject* keyCaptureObject() const;
    QObject* whisperDialogsObject() const;
    QCoro::Task<void> storeGroqSetUp(QString key);
    void showError(const QString& text);
    void showMessage(const QString& text, const QString& kind);
    void setDemoDialog(const QString& dialog);
    bool shown() const { return !left_; }

    Dependencies deps_;
    std::unique_ptr<GroqKeyCapture> keyCapture_;
    OnboardingPressTracker presses_;
    int page_ = 0;
    bool showDemoCard_ = false;
    bool importingDemo_ = false;
    QString demoDialog_;
    bool left_ = false;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
