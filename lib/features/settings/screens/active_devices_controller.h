#pragma once

#include "core/utils/life_guard.h"
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/services/sync/sync_device_slot.h"

namespace quillora {

class SettingsService;
class SyncMasterKeyService;

// The devices that hold a slot in the user's sync registry, newest first, and the release
// of one. Releasing this device's own slot also forgets its local key.
class ActiveDevicesController : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString localeName READ localeName WRITE setLocaleName NOTIFY changed)

public:
    enum Role { DeviceIdRole = Qt::UserRole + 1, NameRole, IconRole, ThisDeviceRole, LastSeenRole, FirstSeenRole };

    ActiveDevicesController(SyncMasterKeyService* keys, SettingsService& settings, QObject* parent = nullptr);
    ~ActiveDevicesController() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return loading_; }
    int count() const { return int(slots_.size()); }
    const QString& localeName() const { return localeName_; }
    void setLocaleName(const QString& name);

    Q_INVOKABLE void load() { _load(); }
    // The confirmation's body for the slot in `row`.
    Q_INVOKABLE QString confirmBody(int row) const;
    Q_INVOKABLE void deactivate(int row) { _deactivate(row); }

    QCoro::Task<void> _load();
    QCoro::Task<void> _deactivate(int row);

    // The name shown for a slot: its label, else its platform, else the id's first six characters.
    static QString labelFor(const SyncDeviceSlot& slot);
    // The icon's ligature for a platform name (any case).
    static QString iconFor(const std::optional<QString>& platform);
    // "2026-03-01 09:05" in local time.
    static QString timeText(const QDateTime& time);

signals:
    void changed();
    void message(const QString& text, const QString& kind);

private:
    SyncMasterKeyService* keys_;
    SettingsService& settings_;
    QList<SyncDeviceSlot> slots_;
    QString thisDeviceId_;
    bool loading_ = true;
    QString localeName_ = QStringLiteral("en");
    LifeGuard guard_;
};

}  // namespace quillora
