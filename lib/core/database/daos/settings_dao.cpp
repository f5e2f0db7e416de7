/*
 * Reads and writes single app_settings rows by key; a lookup that finds no row gives an empty
 * optional, so the choice of a default stays with the caller.
 */
#include "core/database/daos/settings_dao.h"

#include "core/database/database_schema.h"

namespace quillora {

std::optional<QString> SettingsDao::getSetting(const SqlConnection& db, const QString& key) {
    const auto row = db.selectOne(DatabaseSchema::appSettings(),
                                  QStringLiteral("SELECT * FROM app_settings WHERE \"key\" = ?"), {key});
    if (!row) return std::nullopt;
    return row->value;
}

// The upsert lets one call serve a new key and an existing one: a second value for the same key
// replaces the first.
void SettingsDao::setSetting(const SqlConnection& db, const QString& key, const QString& value) {
    db.insert(DatabaseSchema::appSettings(), AppSettingsCompanion::insert(key, value), InsertMode::upsert);
}

void SettingsDao::deleteSetting(const SqlConnection& db, const QString& key) {
    db.execute(QStringLiteral("DELETE FROM app_settings WHERE \"key\" = ?"), {key});
}

QMap<QString, QString> SettingsDao::getAllSettings(const SqlConnection& db) {
    QMap<QString, QString> all;
    for (const auto& row : db.select(DatabaseSchema::appSettings(), QStringLiteral("SELECT * FROM app_settings")))
        all.insert(row.key, row.value);
    return all;
}

}  // namespace quillora
