/*
 * Declares app_settings as a key/value table in which every setting is a text row identified by
 * its key.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// Neither column may be null or has a default, which is why insert below takes both.
#define QUILLORA_APP_SETTINGS_COLUMNS(X) \
    X(key, "key", Text, NotNull, "")      \
    X(value, "value", Text, NotNull, "")

#define QUILLORA_APP_SETTINGS_INSERT                                           \
    static AppSettingsCompanion insert(QString key, QString value) {          \
        AppSettingsCompanion c;                                                \
        c.key = std::move(key);                                                \
        c.value = std::move(value);                                            \
        return c;                                                              \
    }

// With key as the primary key, a second row for the same setting is a conflict, not a duplicate.
QUILLORA_DECLARE_ROW(AppSetting, AppSettingsCompanion, "app_settings", QUILLORA_APP_SETTINGS_COLUMNS,
                     QUILLORA_APP_SETTINGS_INSERT, QStringLiteral("key"))

using AppSettingsTable = Table<AppSetting, AppSettingsCompanion>;

}  // namespace quillora
