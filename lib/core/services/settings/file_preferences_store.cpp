/*
 * Keeps small key-value pairs in one INI file through QSettings. Every change goes to QSettings in
 * memory and then through commit, which writes the file at once and throws when that fails, so a
 * setter that returns has saved its value. Reads answer an empty optional for an absent key.
 */
#include "core/services/settings/file_preferences_store.h"

#include <QDir>
#include <QFileInfo>

#include "core/storage/platform_directories.h"

namespace quillora {

FilePreferencesStore::FilePreferencesStore(const QString& filePath) {
    // The result is not checked here; a folder that cannot be made shows up as a PreferencesError
    // at the first write.
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

QString FilePreferencesStore::defaultFilePath() {
    return QDir(PlatformDirectories::applicationSupport()).filePath(QStringLiteral("preferences.ini"));
}

std::optional<QString> FilePreferencesStore::getString(const QString& key) const {
    const QVariant value = settings_->value(key);
    if (!value.isValid()) return std::nullopt;
    return value.toString();
}

void FilePreferencesStore::setString(const QString& key, const QString& value) {
    settings_->setValue(key, value);
    commit(key);
}

std::optional<bool> FilePreferencesStore::getBool(const QString& key) const {
    const QVariant value = settings_->value(key);
    if (!value.isValid()) return std::nullopt;
    // An INI file keeps every value as text; only these two spellings are booleans.
    const QString text = value.toString();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

void FilePreferencesStore::setBool(const QString& key, bool value) {
    settings_->setValue(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    commit(key);
}

// Can be true while getBool answers nothing, because the key may hold other text.
bool FilePreferencesStore::contains(const QString& key) const { return settings_->contains(key); }

void FilePreferencesStore::remove(const QString& key) {
    // QSettings also removes the keys grouped below this one, such as "key/child".
    settings_->remove(key);
    commit(key);
}

void FilePreferencesStore::commit(const QString& key) {
    // Without the sync, QSettings would write later, when no caller is left to hear of a failure.
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw PreferencesError(QStringLiteral("Could not save the preference \"%1\" to %2")
                                   .arg(key, settings_->fileName())
                                   .toStdString());
}

}  // namespace quillora
