/*
 * Declares a key-value store that holds its values as text in an INI file and saves each change
 * before the changing call returns.
 */
#pragma once

#include <QSettings>
#include <memory>

#include "core/services/settings/preferences_store.h"

namespace quillora {

// PreferencesStore on QSettings: an INI file, by default "preferences.ini" in the
// application-support directory.
class FilePreferencesStore : public PreferencesStore {
public:
    explicit FilePreferencesStore(const QString& filePath = defaultFilePath());
    static QString defaultFilePath();

    std::optional<QString> getString(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    std::optional<bool> getBool(const QString& key) const override;
    void setBool(const QString& key, bool value) override;
    bool contains(const QString& key) const override;
    void remove(const QString& key) override;

private:
    // Shared last step of setString, setBool and remove; `key` serves only to name the preference
    // in the error.
    void commit(const QString& key);

    std::unique_ptr<QSettings> settings_;
};

}  // namespace quillora
