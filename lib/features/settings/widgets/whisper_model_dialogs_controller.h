#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/whisper/whisper_model.h"

namespace quillora {

class L10nScope;
class ModelDownloadService;
class ProviderContainer;
class WhisperBridge;

// The offline-model picker and the download that follows it, as dialog states a QML view
// shows: the picker, the mobile-data warning, the size confirmation and the progress
// dialog with its cancel. `pickModel` and `download` are awaited by the caller; the
// view answers through `answer`, `cancelDownload` and `closeProgress`.
class WhisperModelDialogsController : public QObject {
    Q_OBJECT
    // "", "picker", "wifiWarning", "confirm" or "progress".
    Q_PROPERTY(QString dialog READ dialog NOTIFY changed)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY changed)
    Q_PROPERTY(QString questionText READ questionText NOTIFY changed)
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    // 0..1, or -1 while the total is not known.
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    // The failure that ended the download; empty while there is none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool cancelling READ cancelling NOTIFY changed)

public:
    struct Dependencies {
        ModelDownloadService* service = nullptr;
        WhisperBridge* bridge = nullptr;
        std::function<QCoro::Task<bool>()> wifiOnly;  // the wifi_only_download setting
        std::function<bool()> isOnWifi;
        std::function<bool()> isOnMobileData;
        L10nScope* l10n = nullptr;
    };

    explicit WhisperModelDialogsController(Dependencies dependencies, QObject* parent = nullptr);
    // Over the container's download service, bridge and settings, and the system's network.
    static WhisperModelDialogsController* fromContainer(ProviderContainer& container, L10nScope* l10n,
                                                        QObject* parent);

    // The rows of the picker, in order: the model's name, label, size label and description.
    Q_INVOKABLE QVariantList pickerRows() const;
    static const QList<WhisperModel>& pickerModels();
    static WhisperModel initialPick() { return WhisperModel::small; }

    // "141 MB", "1.4 GB".
    static QString sizeLabel(WhisperModel model);
    // "512 B", "1.5 KB", "3.2 MB", "2.9 GB".
    static QString prettyBytes(qint64 bytes);
    static QString confirmationTitle(WhisperModel model);
    static QString confirmationText(WhisperModel model, bool onMobileData, const QString& turboQ5Warning);
    static QString mobileDataWarning(WhisperModel model);
    static QString progressLine(qint64 received, std::optional<qint64> total, std::optional<double> fraction);

    QString dialog() const { return dialog_; }
    QString questionTitle() const { return questionTitle_; }
    QString questionText() const { return questionText_; }
    QString progressTitle() const { return progressTitle_; }
    QString progressText() const;
    double fraction() const { return fraction_ ? *fraction_ : -1.0; }
    QString error() const { return error_; }
    bool cancelling() const { return cancelling_; }

    // The picker's answer: the chosen model, or none when it was dismissed.
    QCoro::Task<std::optional<WhisperModel>> pickModel();
    // The question, then the download; true only after a completed download.
    QCoro::Task<bool> download(WhisperModel model);

    // The open question's answer (picker: a model name or nothing; questions: a flag).
    Q_INVOKABLE void answer(const QVariant& value);
    Q_INVOKABLE void cancelDownload();
    // "Close" after a failure.
    Q_INVOKABLE void closeProgress();
    // The view is gone: an open question counts as declined.
    Q_INVOKABLE void setShown(bool shown);

signals:
    void changed();
    void answered(const QVariant& value);
    void progressClosed(bool completed);

private:
    QCoro::Task<QVariant> ask(QString dialog);
    QCoro::Task<bool> runProgress(WhisperModel model);
    void setDialog(const QString& dialog);

    Dependencies deps_;
    bool shown_ = true;
    QString dialog_;
    QString questionTitle_;
    QString questionText_;
    QString progressTitle_;
    qint64 received_ = 0;
    std::optional<qint64> total_;
    std::optional<double> fraction_;
    QString error_;
    bool cancelling_ = false;
};

}  // namespace quillora
