#pragma once

#include "l10n/l10n_member_spec.h"
#include "l10n/l10n_message.h"

#include <QHash>
#include <QString>
#include <memory>

namespace quillora {

using L10nMemberSpecs = QHash<QString, L10nMemberSpec>;

// The finished texts of one language: every member answers, with English where the
// language has no wording of its own. Immutable once built, so it is shared freely.
class L10nTable {
public:
    L10nTable(QString localeName, QHash<QString, L10nMessage> messages, std::shared_ptr<const L10nMemberSpecs> memberDefs);

    const QString& localeName() const { return localeName_; }
    const L10nMessage* message(const QString& key) const;
    const L10nMemberSpec* memberDef(const QString& key) const;
    QList<QString> keys() const { return messages_.keys(); }

private:
    QString localeName_;
    QHash<QString, L10nMessage> messages_;
    std::shared_ptr<const L10nMemberSpecs> specs_;
};

}  // namespace quillora
