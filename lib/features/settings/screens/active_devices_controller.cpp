/*
 * Presents the registered device slots as a list model and lets a view release one of them.
 * _load() fetches the slots and this device's own id and swaps both in within one model reset;
 * data() and confirmBody() then read from that stored snapshot. _deactivate() releases the slot of
 * one row and, on success, runs _load() again, so the rows come from the registry and not from a
 * local removal. Both coroutines hold a life token, because the controller can be destroyed while
 * they wait.
 */
#include "features/settings/screens/active_devices_controller.h"

#include "core/services/settings/settings_service.h"
#include "core/services/sync/sync_master_key_service.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

ActiveDevicesController::ActiveDevicesController(SyncMasterKeyService* keys, SettingsService& settings, QObject* parent)
    : QAbstractListModel(parent), keys_(keys), settings_(settings) {}

// Ends the tokens while the members still exist; a coroutine that resumes later stops at its check
// and leaves slots_ alone.
ActiveDevicesController::~ActiveDevicesController() { guard_.end(); }

void ActiveDevicesController::setLocaleName(const QString& name) {
    if (name == localeName_) return;
    localeName_ = name;
    // The name of the locale shapes the seen-texts that data() builds, so all rows are announced.
    // An empty list is skipped, as its last row would be -1.
    if (!slots_.isEmpty()) emit dataChanged(index(0), index(int(slots_.size()) - 1));
    emit changed();
}

int ActiveDevicesController::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(slots_.size()); }

QHash<int, QByteArray> ActiveDevicesController::roleNames() const {
    return {{DeviceIdRole, "deviceId"}, {NameRole, "name"},         {IconRole, "iconName"},
            {ThisDeviceRole, "thisDevice"}, {LastSeenRole, "lastSeen"}, {FirstSeenRole, "firstSeen"}};
}

QVariant ActiveDevicesController::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= slots_.size()) return {};
    const SyncDeviceSlot& slot = slots_.at(index.row());
    switch (role) {
    case DeviceIdRole: return slot.deviceId;
    case NameRole: return labelFor(slot);
    case IconRole: return iconFor(slot.platform);
    case ThisDeviceRole: return !thisDeviceId_.isEmpty() && slot.deviceId == thisDeviceId_;
    case LastSeenRole: return lookupL10n(localeName_).syncDeviceLastSeen(timeText(slot.lastSeen));
    case FirstSeenRole: return lookupL10n(localeName_).syncDeviceFirstSeen(timeText(slot.firstSeen));
    default: return {};
    }
}

QString ActiveDevicesController::labelFor(const SyncDeviceSlot& slot) {
    // A label of only spaces counts as missing. With no platform either, the id "a1b2c3d4" is
    // shown as "a1b2c3".
    const QString label = slot.label.value_or(QString()).trimmed();
    if (!label.isEmpty()) return label;
    const QString platform = slot.platform.value_or(QString()).trimmed();
    if (!platform.isEmpty()) return platform;
    return slot.deviceId.left(6);
}

QString ActiveDevicesController::iconFor(const std::optional<QString>& platform) {
    const QString name = platform.value_or(QString()).toLower();
    if (name == QLatin1String("android") || name == QLatin1String("ios")) return QStringLiteral("smartphone");
    if (name == QLatin1String("macos") || name == QLatin1String("windows") || name == QLatin1String("linux"))
        return QStringLiteral("computer");
    return QStringLiteral("devices");
}

QString ActiveDevicesController::timeText(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString ActiveDevicesController::confirmBody(int row) const {
    if (row < 0 || row >= slots_.size()) return {};
    const L10n l10n = lookupL10n(localeName_);
    const SyncDeviceSlot& slot = slots_.at(row);
    if (slot.deviceId == thisDeviceId_) return l10n.syncDeactivateThisConfirmBody();
    return l10n.syncDeactivateConfirmBody(labelFor(slot));
}

QCoro::Task<void> ActiveDevicesController::_load() {
    const LifeToken alive = guard_.token();
    loading_ = true;
    emit changed();
    QList<SyncDeviceSlot> found;
    QString deviceId;
    if (keys_) {
        // Both calls are made before the first wait, so the id lookup is not held back until the
        // listing ends.
        auto listing = keys_->listDeviceSlots();
        auto identifying = settings_.getDesktopDeviceId();
        found = co_await listing;
        if (!alive) co_return;
        try {
            deviceId = co_await identifying;
        } catch (const std::exception&) {
            // Without its own id the list still shows; no entry is then marked as this device.
        }
    }
    if (!alive) co_return;
    // Slots, own id and loading flag change inside one reset, so a view never judges new slots by
    // the old id. Without a key service the list ends up empty.
    beginResetModel();
    slots_ = found;
    thisDeviceId_ = deviceId;
    loading_ = false;
    endResetModel();
    emit changed();
}

QCoro::Task<void> ActiveDevicesController::_deactivate(int row) {
    if (!keys_ || row < 0 || row >= slots_.size()) co_return;
    const LifeToken alive = guard_.token();
    // The slot is copied and compared now, because a reload during the wait can replace slots_ and
    // shift the rows.
    const SyncDeviceSlot slot = slots_.at(row);
    const bool thisDevice = slot.deviceId == thisDeviceId_;
    auto releasing = keys_->releaseDeviceSlot(slot.deviceId);
    const bool released = co_await releasing;
    if (!alive) co_return;
    const L10n l10n = lookupL10n(localeName_);
    if (!released) {
        emit message(l10n.syncDeactivateFailed(), QStringLiteral("warning"));
        co_return;
    }
    // The local key goes only after the registry has confirmed the release; a failed release
    // returns above and keeps it.
    if (thisDevice) {
        auto forgetting = keys_->forgetLocalKey();
        co_await forgetting;
        if (!alive) co_return;
    }
    emit message(l10n.syncDeactivateSuccess(), QStringLiteral("success"));
    auto reloading = _load();
    co_await reloading;
}

}  // namespace quillora
