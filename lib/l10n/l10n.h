#pragma once

#include "l10n/l10n_members.h"
#include "l10n/l10n_table.h"
#include "l10n/locale_format.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class QObject;

namespace quillora {

// The message catalogue of one language: one accessor per member, named by its key.
// Instances are immutable and cheap to copy; they come from `lookupL10n` or, below a
// view, from `L10n::of`. Numbers are inserted in plain decimal ("1234"), and messages
// with a count choose their wording by the language's plural rules.
class L10n {
public:
    using Text = const QString&;
    using Count = qint64;

    // A member's name and parameter names as the accessors declare them.
    struct Signature {
        QString key;
        QStringList params;
        QStringList types;  // "String" or "int", as in app_en.json
    };

    explicit L10n(std::shared_ptr<const L10nTable> table);

    // The bare language code the instance was made for ("sk").
    const QString& localeName() const { return table_->localeName(); }
    // Numbers, sizes, dates and language names as this language writes them.
    LocaleFormat formats() const { return LocaleFormat(localeName()); }

    // A plain member's text; an unknown key answers itself (and is logged).
    QString text(const QString& key) const;
    // A member's text with its arguments, passed in the order of its parameters.
    QString format(const QString& key, const QVariantList& args) const;
    bool contains(const QString& key) const { return table_->message(key) != nullptr; }

    // The catalogue of the scope that `viewObject`'s QML engine shows; English when the
    // object lies outside every scope.
    static L10n of(const QObject* viewObject);
    // Every accessor of this class.
    static QList<Signature> signatures();

#define QUILLORA_L10N_TEXT_ACCESSOR(accessor, key) \
    QString accessor() const { return text(QStringLiteral(#key)); }
    QUILLORA_L10N_TEXTS(QUILLORA_L10N_TEXT_ACCESSOR)
#undef QUILLORA_L10N_TEXT_ACCESSOR

#define QUILLORA_L10N_M1(key, T1, a1) \
    QString key(T1 a1) const { return format(QStringLiteral(#key), {QVariant::fromValue(a1)}); }
#define QUILLORA_L10N_M2(key, T1, a1, T2, a2)                                                \
    QString key(T1 a1, T2 a2) const {                                                        \
        return format(QStringLiteral(#key), {QVariant::fromValue(a1), QVariant::fromValue(a2)}); \
    }
#define QUILLORA_L10N_M3(key, T1, a1, T2, a2, T3, a3)                                         \
    QString key(T1 a1, T2 a2, T3 a3) const {                                                  \
        return format(QStringLiteral(#key),                                                   \
                      {QVariant::fromValue(a1), QVariant::fromValue(a2), QVariant::fromValue(a3)}); \
    }
    QUILLORA_L10N_MESSAGES(QUILLORA_L10N_M1, QUILLORA_L10N_M2, QUILLORA_L10N_M3)
#undef QUILLORA_L10N_M1
#undef QUILLORA_L10N_M2
#undef QUILLORA_L10N_M3

private:
    std::shared_ptr<const L10nTable> table_;
};

}  // namespace quillora
