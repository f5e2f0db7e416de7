#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/whisper/whisper_model.h"

namespace quillora {

class L10n;
class L10nScope;
class ModelDownloadService;
class ProviderContainer;
class SettingsController;
class SettingsService;
class WhisperBridge;

// Choosing an offline Whisper model and fetching it, for the settings and the first-run
// pages alike: the picker's rows, the mobile-data warning and the size question, then a
// progress dialog that can be cancelled. The questions and the dialog are the view's;
// this object decides what they say and when.
class WhisperModelDownloadController : public QObject {
    Q_OBJECT
    // model, label, size, description (the picker's five rows)
    Q_PROPERTY(QVariantList pickerRows READ pickerRows NOTIFY textsChanged)
    Q_PROPERTY(QString pickerSelection READ pickerSelection WRITE setPickerSelection NOTIFY pickerSelectionChanged)
    Q_PROPERTY(bool progressOpen READ progressOpen NOTIFY progressChanged)
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY progressChanged)
    // 0..1, or -1 while there is no total (a running bar)
    Q_PROPERTY(double fraction READ fraction NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY progressChanged)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY progressChanged)
    Q_PROPERTY(QString actionText READ actionText NOTIFY progressChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY progressChanged)

public:
    struct Dependencies {
        SettingsService* settings = nullptr;
        // Where the choice is recorded so the open screens follow it; when null, the
        // choice goes to the store directly.
        SettingsController* settingsController = nullptr;
        ModelDownloadService* downloads = nullptr;
        WhisperBridge* bridge = nullptr;
        // Whether whisper.cpp can run here; when null, it is taken to run.
        std::function<bool()> whisperRuntimeAvailable;
        L10nScope* l10n = nullptr;
        std::function<bool()> isOnWifi;
        std::function<bool()> isOnMobileData;
    };

    explicit WhisperModelDownloadController(Dependencies deps, QObject* parent = nullptr);
    ~WhisperModelDownloadController() override;
    // Over the container's store, download service and bridge, and the system's network.
    static WhisperModelDownloadController* fromContainer(ProviderContainer& container, L10nScope* l10n,
                                                         QObject* parent);

    static const QList<WhisperModel>& pickerModels();
    static QString pickerLabel(WhisperModel model);
    static QString wifiWarningText(WhisperModel model, const L10n& l10n);
    static QString confirmationTitle(WhisperModel model, const L10n& l10n);
    static QString confirmationText(WhisperModel model, bool mobileOnly, const L10n& l10n);

    QVariantList pickerRows() const;
    QString pickerSelection() const { return pickerSelection_; }
    void setPickerSelection(const QString& name);
    bool progressOpen() const { return progressOpen_; }
    QString progressTitle() const;
    double fraction() const { return fraction_ ? *fraction_ : -1.0; }
    QString progressText() const;
    QString errorText() const { return error_.value_or(QString()); }
    bool cancelling() const { return cancelling_; }
    QString actionText() const;
    bool busy() const { return running_; }

    // Opens the picker at its first choice; the view answers with chooseAndDownload().
    Q_INVOKABLE void pick();
    // Asks and downloads, and once the model is on disk records it as the engine's choice
    // (with the provider set to Whisper offline); a download declined, cancelled or failed
    // leaves the engine as it was. `finished` tells how it ended. Where whisper.cpp cannot
    // run, it says so and changes nothing.
    Q_INVOKABLE void chooseAndDownload(const QString& modelName);
    // Asks and downloads only.
    Q_INVOKABLE void download(const QString& modelName);
    QCoro::Task<bool> runDownload(WhisperModel model);
    QCoro::Task<void> runChooseAndDownload(WhisperModel model);
    // The answer to the question last asked (true: go on).
    Q_INVOKABLE void answer(bool proceed);
    // The progress dialog's button: cancel while running, close after an error.
    Q_INVOKABLE void pressAction();
    // The view is gone: an open question counts as declined.
    Q_INVOKABLE void setShown(bool shown);

signals:
    void textsChanged();
    void pickerRequested();
    void pickerSelectionChanged();
    void progressChanged();
    // kind "wifi" or "confirm"; the view shows it and calls answer().
    void questionRequested(const QString& kind, const QString& title, const QString& text, const QString& confirmText,
                           const QString& cancelText);
    void message(const QString& text, const QString& kind, int durationMs);
    void finished(bool downloaded);
    void answered(bool proceed);
    void progressClosed(bool downloaded);

private:
    // The interface's language; English without a scope.
    L10n texts() const;
    QCoro::Task<bool> ask(QString kind, QString title, QString text, QString confirm);
    QCoro::Task<bool> runProgress(WhisperModel model);
    // Records a downloaded model as the engine's choice; answers the failure's text.
    QCoro::Task<std::optional<QString>> chooseDownloaded(WhisperModel model);
    void closeProgress(bool downloaded);

    Dependencies deps_;
    QString pickerSelection_ = QStringLiteral("small");
    std::optional<WhisperModel> model_;
    // The model that becomes the engine's choice once its download succeeds.
    std::optional<WhisperModel> chooseOnSuccess_;
    bool running_ = false;
    bool progressOpen_ = false;
    qint64 received_ = 0;
    std::optional<qint64> total_;
    std::optional<double> fraction_;
    bool cancelling_ = false;
    bool ownTransfer_ = false;
    std::optional<QString> error_;
    bool asking_ = false;
    bool shown_ = true;
    LifeGuard guard_;
};

}  // namespace quillora
