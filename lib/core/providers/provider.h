#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quillora {

class ProviderContainer;

// A named, typed recipe for one long-lived value of a container: created from other
// providers on its first read, kept until the container (or the entry) is disposed.
// Providers are process-wide constants; their address is their identity.
template <class T>
class Provider {
public:
    using Create = std::function<std::shared_ptr<T>(ProviderContainer&)>;
    // Runs before the value is released: stops timers, closes what the value opened.
    using Dispose = std::function<void(T&)>;

    Provider(QString name, Create create, Dispose dispose = {})
        : name_(std::move(name)), create_(std::move(create)), dispose_(std::move(dispose)) {}
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    const QString& name() const { return name_; }
    const Create& create() const { return create_; }
    const Dispose& dispose() const { return dispose_; }

private:
    QString name_;
    Create create_;
    Dispose dispose_;
};

// A provider keyed by an id (`noteDetailProvider(noteId)`): one value per id.
template <class T>
class ProviderFamily {
public:
    using Create = std::function<std::shared_ptr<T>(ProviderContainer&, const QString& id)>;
    using Dispose = std::function<void(T&)>;

    ProviderFamily(QString name, Create create, Dispose dispose = {})
        : name_(std::move(name)), create_(std::move(create)), dispose_(std::move(dispose)) {}
    ProviderFamily(const ProviderFamily&) = delete;
    ProviderFamily& operator=(const ProviderFamily&) = delete;

    const QString& name() const { return name_; }
    const Create& create() const { return create_; }
    const Dispose& dispose() const { return dispose_; }

private:
    QString name_;
    Create create_;
    Dispose dispose_;
};

}  // namespace quillora
