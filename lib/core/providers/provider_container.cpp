/*
 * Creates values on demand, stores them type-erased under a string key, and tears them down in
 * reverse. Reads and watches go through obtain, which runs the recipe; a recipe may call back into
 * the container, so obtain is re-entrant and creating_ is the stack of keys being built. entries_
 * owns the values, index_ points to them by key, and the two must change together.
 */
#include "core/providers/provider_container.h"

#include <algorithm>

namespace quillora {

ProviderContainer::~ProviderContainer() { dispose(); }

// The recipe's address in hex, a slash, then the id: address 0x1f0 with id "a" gives "1f0/a", and
// a plain provider's key ends at the slash.
QString ProviderContainer::keyOf(const void* provider, const QString& id) {
    return QString::number(reinterpret_cast<quintptr>(provider), 16) + QLatin1Char('/') + id;
}

void* ProviderContainer::obtain(const void* provider, const QString& id, const QString& name, Recipe recipe,
                                bool watched) {
    const QString key = keyOf(provider, id);
    const QString label = id.isNull() ? name : name + QLatin1Char('(') + id + QLatin1Char(')');
    if (disposed_) throw ProviderError(QStringLiteral("Provider ") + label + QStringLiteral(" read after disposal"));
    // The value being created right now is the one that asks.
    const QString asking = creating_.isEmpty() ? QString() : creating_.last();
    if (Entry* existing = index_.value(key)) {
        if (watched && !asking.isEmpty()) existing->watchers.insert(asking);
        return existing->value.get();
    }
    // If A reads B and B reads A, creating_ holds both keys while A is not yet in index_, so the
    // second read of A throws here instead of recursing without end.
    if (creating_.contains(key))
        throw ProviderError(QStringLiteral("Provider ") + label + QStringLiteral(" depends on itself"));

    creating_.append(key);
    std::shared_ptr<void> value;
    try {
        const auto overridden = overrides_.constFind(provider);
        value = overridden != overrides_.cend() ? (*overridden)(*this) : recipe.create(*this);
    } catch (...) {
        // Popped on failure too, so a later read can try again and is not reported as a
        // self-dependency.
        creating_.removeLast();
        throw;
    }
    creating_.removeLast();
    if (!value) throw ProviderError(QStringLiteral("Provider ") + label + QStringLiteral(" gave no value"));

    auto entry = std::make_unique<Entry>();
    entry->key = key;
    entry->label = label;
    entry->value = std::move(value);
    entry->dispose = std::move(recipe.dispose);
    if (watched && !asking.isEmpty()) entry->watchers.insert(asking);
    Entry* raw = entry.get();
    // Added only after the recipe has returned, so values created inside it already stand earlier
    // in entries_. Teardown from the back relies on this.
    entries_.push_back(std::move(entry));
    index_.insert(key, raw);
    return raw->value.get();
}

void ProviderContainer::disposeEntry(Entry& entry) {
    if (entry.dispose) entry.dispose(entry.value.get());
    entry.value.reset();
}

void ProviderContainer::invalidateKey(const QString& key) {
    if (!index_.contains(key)) return;
    // Everything that watched the value, directly or through others, goes with it.
    QSet<QString> doomed{key};
    bool grew = true;
    // Repeats until a pass adds nothing: if C watched B and B watched A, invalidating A dooms all
    // three. A watcher key may belong to a value since removed or never completed, hence the
    // index_ test.
    while (grew) {
        grew = false;
        for (const auto& entry : entries_) {
            if (!doomed.contains(entry->key)) continue;
            for (const QString& watcher : std::as_const(entry->watchers))
                if (index_.contains(watcher) && !doomed.contains(watcher)) {
                    doomed.insert(watcher);
                    grew = true;
                }
        }
    }
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (doomed.contains((*it)->key)) disposeEntry(**it);
    for (const QString& gone : std::as_const(doomed)) index_.remove(gone);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&doomed](const std::unique_ptr<Entry>& e) { return doomed.contains(e->key); }),
                   entries_.end());
}

void ProviderContainer::dispose() {
    if (disposed_) return;
    // Set before the teardown, so a dispose action that reads this container gets a ProviderError
    // and cannot create a new value.
    disposed_ = true;
    // Newest first: a value is gone before the values it was made from.
    while (!entries_.empty()) {
        std::unique_ptr<Entry> entry = std::move(entries_.back());
        entries_.pop_back();
        index_.remove(entry->key);
        disposeEntry(*entry);
    }
}

QStringList ProviderContainer::creationOrder() const {
    QStringList names;
    for (const auto& entry : entries_) names << entry->label;
    return names;
}

}  // namespace quillora
