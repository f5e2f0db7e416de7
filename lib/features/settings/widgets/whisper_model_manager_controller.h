#pragma once

#include "core/utils/life_guard.h"
#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/transcription/whisper/whisper_model.h"

namespace quillora {

class L10n;
class L10nScope;
class ModelDownloadService;
class SettingsService;
class WhisperBridge;

// The Whisper model sheet: the seven models with their file state, the stored choice,
// and downloads and deletions started from here. One row per model; a change of a row
// is a change of that row only.
class WhisperModelManagerController : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY stateChanged)
    Q_PROPERTY(bool anyDownloading READ anyDownloading NOTIFY stateChanged)
    Q_PROPERTY(QString closeText READ closeText NOTIFY stateChanged)
    Q_PROPERTY(QString mainText READ mainText NOTIFY stateChanged)
    Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY stateChanged)
    // The last download's failure, in the interface's language, shown in the sheet itself
    // (the window's message bar lies under it); empty once another download starts.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,  // the value name ("largeV3")
        TitleRole,
        SizeRole,
        LineRole,
        SelectedRole,
        DownloadedRole,
        DownloadingRole,
        ProgressRole,  // 0..1, or -1 while the share is not known
        ProgressTextRole,
    };

    WhisperModelManagerController(SettingsService& settings, ModelDownloadService& downloads, WhisperBridge& bridge,
                                  L10nScope& l10n, QObject* parent = nullptr);
    ~WhisperModelManagerController() override;

    // The listed models in order.
    static const QList<WhisperModel>& listed();
    // The row's progress text for what has arrived so far.
    static QString progressText(std::optional<qint64> received, std::optional<qint64> total, const L10n& texts);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return loading_; }
    QString selected() const { return selected_; }
    bool anyDownloading() const;
    QString closeText() const;
    QString mainText() const;
    bool mainEnabled() const;
    QString errorText() const { return errorText_; }

    // Reads the stored choice and the files; the sheet calls it once when it opens.
    QCoro::Task<void> init();
    Q_INVOKABLE void open();
    Q_INVOKABLE void select(const QString& name);
    Q_INVOKABLE void download(const QString& name);
    QCoro::Task<void> runDownload(WhisperModel model);
    Q_INVOKABLE void remove(const QString& name);
    Q_INVOKABLE void pressMain();
    // The sheet is gone: nothing is shown any more.
    Q_INVOKABLE void setShown(bool shown) { shown_ = shown; }

signals:
    void stateChanged();
    void message(const QString& text, const QString& kind, int durationMs);
    void closeRequested();

private:
    struct Transfer {
        std::optional<qint64> received;
        std::optional<qint64> total;
        std::optional<double> fraction;
    };
    QString pathOf(WhisperModel model) const;
    void refreshDownloaded();
    void rowChanged(WhisperModel model);
    int rowOf(WhisperModel model) const;

    SettingsService& settings_;
    ModelDownloadService& downloads_;
    WhisperBridge& bridge_;
    L10nScope& l10n_;
    bool loading_ = true;
    QString selected_ = QStringLiteral("small");
    QString errorText_;
    QHash<WhisperModel, bool> downloaded_;
    QHash<WhisperModel, Transfer> transfers_;  // downloads started from this sheet
    bool shown_ = true;
    LifeGuard guard_;
};

}  // namespace quillora
