#include "core/services/backup/device_settings_carry_over.h"

#include "core/database/daos/settings_dao.h"
#include "core/database/database_exception.h"
#include "core/database/database_schema.h"
#include "core/database/sql_connection.h"
#include "core/services/backup/database_backup_exception.h"
#include "core/services/settings/machine_bound_settings.h"

namespace quillora {

QMap<QString, QString> DeviceSettingsCarryOver::deviceRows(const SqlConnection& live) {
    return MachineBoundSettings::of(SettingsDao::getAllSettings(live));
}

void DeviceSettingsCarryOver::apply(const QString& stagedPath, const QMap<QString, QString>& deviceRows) {
    try {
        SqlConnection db = SqlConnection::open(stagedPath);
        // A store from before the settings table gets it now; the upgrade at the next start
        // makes it only when it is missing, and keeps everything else of the old file for then.
        db.executeScript(DatabaseSchema::appSettings().createStatement());
        db.transaction([&] {
            for (const QString& key : MachineBoundSettings::keys()) SettingsDao::deleteSetting(db, key);
            for (auto it = deviceRows.cbegin(); it != deviceRows.cend(); ++it)
                if (MachineBoundSettings::contains(it.key())) SettingsDao::setSetting(db, it.key(), it.value());
        });
        db.close();
    } catch (const DatabaseException& e) {
        throw DatabaseBackupException(DatabaseBackupException::Reason::failed,
                                      DatabaseBackupException::Cause::deviceSettingsLost,
                                      QStringLiteral("Cannot keep this device's own settings in the restored database: %1")
                                          .arg(e.message()));
    }
}

}  // namespace quillora
