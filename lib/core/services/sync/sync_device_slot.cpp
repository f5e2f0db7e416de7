/*
 * Turns one JSON row of the device registry into a SyncDeviceSlot, refusing a row whose id or
 * times cannot be used while letting the descriptive columns be absent.
 */
#include "core/services/sync/sync_device_slot.h"

#include <stdexcept>

#include "core/services/sync/utc_time_text.h"

namespace quillora {

namespace {

// A missing column, a JSON null and a value of another type all read as nullopt; an empty string
// stays a present, empty text.
std::optional<QString> optionalText(const QJsonValue& v) {
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

QDateTime requiredTime(const QJsonObject& row, const char* column) {
    const auto time = UtcTimeText::parse(row.value(QLatin1String(column)));
    if (!time) throw std::invalid_argument(std::string("sync device row without a valid ") + column);
    return *time;
}

}  // namespace

SyncDeviceSlot SyncDeviceSlot::fromRow(const QJsonObject& row) {
    const QJsonValue id = row.value(QStringLiteral("device_id"));
    if (!id.isString() || id.toString().isEmpty()) throw std::invalid_argument("sync device row without a device_id");
    return {id.toString(), optionalText(row.value(QStringLiteral("label"))),
            optionalText(row.value(QStringLiteral("platform"))), requiredTime(row, "first_seen"),
            requiredTime(row, "last_seen")};
}

}  // namespace quillora
