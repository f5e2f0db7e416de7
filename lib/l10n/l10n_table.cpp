/*
 * Looks up one language's finished messages and member specs by key. Both results point into
 * hashes held by the table, so they must not outlive it; an unknown key gives null.
 */
#include "l10n/l10n_table.h"

namespace quillora {

L10nTable::L10nTable(QString localeName, QHash<QString, L10nMessage> messages,
                     std::shared_ptr<const L10nMemberSpecs> memberDefs)
    : localeName_(std::move(localeName)), messages_(std::move(messages)), specs_(std::move(memberDefs)) {}

const L10nMessage* L10nTable::message(const QString& key) const {
    auto found = messages_.constFind(key);
    return found != messages_.constEnd() ? &found.value() : nullptr;
}

const L10nMemberSpec* L10nTable::memberDef(const QString& key) const {
    // A table may be built without specs.
    if (!specs_) return nullptr;
    auto found = specs_->constFind(key);
    return found != specs_->constEnd() ? &found.value() : nullptr;
}

}  // namespace quillora
