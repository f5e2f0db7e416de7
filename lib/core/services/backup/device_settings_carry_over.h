#pragma once

#include <QMap>
#include <QString>

namespace quillora {

class SqlConnection;

// A store that comes from elsewhere brings the user's notes and settings, but never the
// rows that decide where this device connects or what it loads (MachineBoundSettings):
// this device's own values of those rows go into the new store in their place, and a row
// this device lacks stays absent.
class DeviceSettingsCarryOver {
public:
    // This device's machine-bound rows, read from its live store.
    static QMap<QString, QString> deviceRows(const SqlConnection& live);
    // Replaces the machine-bound rows of the private, checked copy at `stagedPath` with
    // `deviceRows`, in one transaction. Throws DatabaseBackupException (failed).
    static void apply(const QString& stagedPath, const QMap<QString, QString>& deviceRows);
};

}  // namespace quillora
