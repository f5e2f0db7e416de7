/*
 * Declares a preferences store whose contents and failure switch are public, so a test can seed or
 * inspect values without passing through the setters.
 */
#pragma once

#include <QMap>
#include <QVariant>

#include "core/services/settings/preferences_store.h"

namespace quillora::test {

// PreferencesStore in memory; `failWrites` plays a full disk.
class InMemoryPreferencesStore : public PreferencesStore {
public:
    std::optional<QString> getString(const QString& key) const override;
    void setString(const QString& key, const QString& value) override;
    std::optional<bool> getBool(const QString& key) const override;
    void setBool(const QString& key, bool value) override;
    bool contains(const QString& key) const override { return values.contains(key); }
    void remove(const QString& key) override;

    QMap<QString, QVariant> values;
    // Affects the setters and remove() only; reads keep working while it is set.
    bool failWrites = false;

private:
    // Must run before `values` is changed.
    void throwIfFailing(const QString& key) const;
};

}  // namespace quillora::test
