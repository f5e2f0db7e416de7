#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace quillora {

// The preferences store could not be written (read-only folder, full disk).
class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A small persistent key-value store for values that live outside the database:
// first-run flags and the backend session. Not for secrets.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    // Throws PreferencesError when the value could not be made durable.
    virtual void setString(const QString& key, const QString& value) = 0;
    virtual std::optional<bool> getBool(const QString& key) const = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual void remove(const QString& key) = 0;
};

}  // namespace quillora
