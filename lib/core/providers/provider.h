#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace quillora {

class ProviderContainer;

// A named, typed recipe for long-lived values of a container: created from other
// providers on first read, kept until the container (or the entry) is disposed.
// Recipes are process-wide constants; their address is their identity.
template <class T, class CreateFunction>
class ProviderRecipe {
public:
    using Create = CreateFunction;
    // Runs before the value is released: stops timers, closes what the value opened.
    using Dispose = std::function<void(T&)>;

    ProviderRecipe(QString name, Create create, Dispose dispose = {})
        : name_(std::move(name)), create_(std::move(create)), dispose_(std::move(dispose)) {}
    ProviderRecipe(const ProviderRecipe&) = delete;
    ProviderRecipe& operator=(const ProviderRecipe&) = delete;

    const QString& name() const { return name_; }
    const Create& create() const { return create_; }
    const Dispose& dispose() const { return dispose_; }

private:
    QString name_;
    Create create_;
    Dispose dispose_;
};

// One value per container.
template <class T>
class Provider : public ProviderRecipe<T, std::function<std::shared_ptr<T>(ProviderContainer&)>> {
public:
    using ProviderRecipe<T, std::function<std::shared_ptr<T>(ProviderContainer&)>>::ProviderRecipe;
};

// A provider keyed by an id (`noteDetailProvider(noteId)`): one value per id.
template <class T>
class ProviderFamily : public ProviderRecipe<T, std::function<std::shared_ptr<T>(ProviderContainer&, const QString& id)>> {
public:
    using ProviderRecipe<T, std::function<std::shared_ptr<T>(ProviderContainer&, const QString& id)>>::ProviderRecipe;
};

}  // namespace quillora
