#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/providers/provider.h"
#include "core/providers/provider_error.h"

namespace quillora {

// Holds the values of providers: each is created lazily on its first read, from the
// values of the providers it reads or watches, and disposed in the reverse order of
// creation. One container serves the whole process (`globalContainer`); tests make
// their own and override providers with fakes. Use it on the UI thread only.
class ProviderContainer {
public:
    ProviderContainer() = default;
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The value, created on the first call. Inside a provider's recipe, `watch` also
    // records that the value depends on the other one (invalidating that one disposes
    // this one too); `read` takes the value without that link.
    template <class T>
    T& read(const Provider<T>& provider) {
        return *static_cast<T*>(obtain(&provider, QString(), provider.name(), erase(provider, QString()), false));
    }
    template <class T>
    T& watch(const Provider<T>& provider) {
        return *static_cast<T*>(obtain(&provider, QString(), provider.name(), erase(provider, QString()), true));
    }
    template <class T>
    T& read(const ProviderFamily<T>& family, const QString& id) {
        return *static_cast<T*>(obtain(&family, id, family.name(), erase(family, id), false));
    }
    template <class T>
    T& watch(const ProviderFamily<T>& family, const QString& id) {
        return *static_cast<T*>(obtain(&family, id, family.name(), erase(family, id), true));
    }

    // Replaces a provider's recipe in this container (before its first read); its
    // dispose action is kept.
    template <class T>
    void overrideWith(const Provider<T>& provider, typename Provider<T>::Create create) {
        overrides_.insert(&provider, [create = std::move(create)](ProviderContainer& c) {
            return std::static_pointer_cast<void>(create(c));
        });
    }
    // Gives a provider a ready value in this container; the container shares it.
    template <class T>
    void overrideWithValue(const Provider<T>& provider, std::shared_ptr<T> value) {
        overrideWith(provider, [value](ProviderContainer&) { return value; });
    }

    template <class T>
    bool exists(const Provider<T>& provider) const {
        return index_.contains(keyOf(&provider, QString()));
    }
    template <class T>
    bool exists(const ProviderFamily<T>& family, const QString& id) const {
        return index_.contains(keyOf(&family, id));
    }

    // Disposes the value and every value that watched it (dependents first); the next
    // read creates it again.
    template <class T>
    void invalidate(const Provider<T>& provider) {
        invalidateKey(keyOf(&provider, QString()));
    }
    template <class T>
    void invalidate(const ProviderFamily<T>& family, const QString& id) {
        invalidateKey(keyOf(&family, id));
    }

    // Disposes every value, newest first. A disposed container gives no more values.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // The names of the values that exist, in the order they were created (a family
    // entry as "name(id)").
    QStringList creationOrder() const;

private:
    struct Recipe {
        std::function<std::shared_ptr<void>(ProviderContainer&)> create;
        std::function<void(void*)> dispose;
    };
    struct Entry {
        QString key;
        QString label;
        std::shared_ptr<void> value;
        std::function<void(void*)> dispose;
        QSet<QString> watchers;  // keys of the values that watched this one
    };

    template <class T>
    static Recipe erase(const Provider<T>& provider, const QString&) {
        auto create = provider.create();
        return withDispose<T>({[create](ProviderContainer& c) { return std::static_pointer_cast<void>(create(c)); }, {}},
                              provider.dispose());
    }
    template <class T>
    static Recipe erase(const ProviderFamily<T>& family, const QString& id) {
        auto create = family.create();
        return withDispose<T>(
            {[create, id](ProviderContainer& c) { return std::static_pointer_cast<void>(create(c, id)); }, {}},
            family.dispose());
    }
    template <class T>
    static Recipe withDispose(Recipe recipe, std::function<void(T&)> action) {
        if (action) recipe.dispose = [action](void* value) { action(*static_cast<T*>(value)); };
        return recipe;
    }

    static QString keyOf(const void* provider, const QString& id);
    void* obtain(const void* provider, const QString& id, const QString& name, Recipe recipe, bool watched);
    void invalidateKey(const QString& key);
    void disposeEntry(Entry& entry);

    QHash<const void*, std::function<std::shared_ptr<void>(ProviderContainer&)>> overrides_;
    std::vector<std::unique_ptr<Entry>> entries_;  // in creation order
    QHash<QString, Entry*> index_;
    QStringList creating_;  // keys under construction, outermost first
    bool disposed_ = false;
};

}  // namespace quillora
