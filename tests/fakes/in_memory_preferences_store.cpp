/*
 * Strings and booleans share one map of variants, so a write replaces whatever the key held, even
 * of the other type. Writes and removals check for the scripted failure first, which leaves the
 * map untouched when they throw.
 */
#include "fakes/in_memory_preferences_store.h"

namespace quillora::test {

std::optional<QString> InMemoryPreferencesStore::getString(const QString& key) const {
    if (!values.contains(key)) return std::nullopt;
    return values.value(key).toString();
}

void InMemoryPreferencesStore::setString(const QString& key, const QString& value) {
    throwIfFailing(key);
    values.insert(key, value);
}

std::optional<bool> InMemoryPreferencesStore::getBool(const QString& key) const {
    const QVariant value = values.value(key);
    // Strict about type: a stored string "true" gives nullopt, as does a missing key, whose
    // variant is invalid.
    if (value.typeId() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

void InMemoryPreferencesStore::setBool(const QString& key, bool value) {
    throwIfFailing(key);
    values.insert(key, value);
}

void InMemoryPreferencesStore::remove(const QString& key) {
    throwIfFailing(key);
    values.remove(key);
}

void InMemoryPreferencesStore::throwIfFailing(const QString& key) const {
    if (failWrites) throw PreferencesError("Preferences write refused in this test: " + key.toStdString());
}

}  // namespace quillora::test
