#pragma once

#include <QMap>
#include <QString>
#include <optional>

#include "core/database/sql_connection.h"

namespace quillora {

// Rows of app_settings: one text value per key; a setting without a value has no row.
class SettingsDao {
public:
    static std::optional<QString> getSetting(const SqlConnection& db, const QString& key);
    static void setSetting(const SqlConnection& db, const QString& key, const QString& value);
    static void deleteSetting(const SqlConnection& db, const QString& key);
    static QMap<QString, QString> getAllSettings(const SqlConnection& db);
};

}  // namespace quillora
