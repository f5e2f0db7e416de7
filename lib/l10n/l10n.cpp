/*
 * Turns a message key and its arguments into the text to show. The immutable table supplies the
 * message and the description of its parameters; format() first picks the plural form by the count
 * and then fills the placeholders, while text() returns the stored text as it is. The accessors
 * generated in the header all end in one of these two. An unknown key is logged and answered with
 * itself, so a caller gets a string either way.
 */
#include "l10n/l10n.h"

#include "l10n/l10n_catalogue.h"
#include "l10n/l10n_scope.h"
#include "l10n/plural_rules.h"

namespace quillora {
namespace {

// A count goes through a 64-bit integer and QString::number, which adds no group separators: 1234
// stays "1234".
QString argumentText(const QVariant& value, L10nMemberSpec::ParamType type) {
    if (type == L10nMemberSpec::ParamType::count) return QString::number(value.toLongLong());
    return value.toString();
}

// One pass over the template, so that an argument holding "{name}" stays as given.
QString substitute(const QString& pattern, const L10nMemberSpec& memberDef, const QVariantList& args) {
    QString result;
    result.reserve(pattern.size() + 16);
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern[i] == QLatin1Char('{')) {
            const qsizetype close = pattern.indexOf(QLatin1Char('}'), i + 1);
            // Without a closing brace indexOf gives -1, and the opening brace is copied as
            // ordinary text.
            if (close > i) {
                const int index = memberDef.paramIndex(pattern.mid(i + 1, close - i - 1));
                if (index >= 0) {
                    // A known parameter without an argument leaves nothing behind: its placeholder
                    // is dropped, not shown.
                    if (index < args.size()) result += argumentText(args[index], memberDef.params[index].type);
                    i = close + 1;
                    continue;
                }
            }
        }
        // Only the brace itself is copied when the name is unknown, and the scan goes on right
        // after it. In "{a {name}}" the first try reads "a {name" and fails, but the inner
        // "{name}" is still replaced.
        result += pattern[i];
        ++i;
    }
    return result;
}

}  // namespace

// The table must not be null, since the methods use it unchecked; L10nCatalogue::table answers
// null for an unsupported code.
L10n::L10n(std::shared_ptr<const L10nTable> table) : table_(std::move(table)) {}

QString L10n::text(const QString& key) const {
    const L10nMessage* message = table_->message(key);
    if (!message) {
        qWarning("[L10N] unknown message key \"%s\"", qPrintable(key));
        return key;
    }
    return message->text;
}

QString L10n::format(const QString& key, const QVariantList& args) const {
    const L10nMessage* message = table_->message(key);
    const L10nMemberSpec* memberDef = table_->memberDef(key);
    if (!message || !memberDef) {
        qWarning("[L10N] unknown message key \"%s\"", qPrintable(key));
        return key;
    }
    const QString* pattern = &message->text;
    // Without a plural parameter the plain text is used, which the catalogue sets to the "other"
    // form for messages that have forms.
    if (message->hasForms() && !memberDef->pluralParam.isEmpty()) {
        const int index = memberDef->paramIndex(memberDef->pluralParam);
        // A missing count argument chooses the wording for 0.
        const qint64 count = index >= 0 && index < args.size() ? args[index].toLongLong() : 0;
        pattern = &message->form(PluralRules::category(localeName(), count));
    }
    return substitute(*pattern, *memberDef, args);
}

L10n L10n::of(const QObject* viewObject) {
    if (const L10nScope* scope = L10nScope::find(viewObject)) return scope->current();
    return L10n(L10nCatalogue::builtIn().table(QStringLiteral("en")));
}

QList<L10n::Signature> L10n::signatures() {
    QList<Signature> list;
    // Receives the type as the macro spelled it, so the comparison is with the alias name "Count",
    // not with qint64.
    auto typeName = [](const char* type) {
        return QLatin1String(type) == QLatin1String("Count") ? QStringLiteral("int") : QStringLiteral("String");
    };
// The lists expanded here are the ones that generate the accessors in the header, so a new member
// shows up in both without a separate entry.
#define QUILLORA_L10N_SIG_TEXT(accessor, key) list.append({QStringLiteral(#key), {}, {}});
    QUILLORA_L10N_TEXTS(QUILLORA_L10N_SIG_TEXT)
#undef QUILLORA_L10N_SIG_TEXT
#define QUILLORA_L10N_SIG_M1(key, T1, a1) list.append({QStringLiteral(#key), {QStringLiteral(#a1)}, {typeName(#T1)}});
#define QUILLORA_L10N_SIG_M2(key, T1, a1, T2, a2) \
    list.append({QStringLiteral(#key), {QStringLiteral(#a1), QStringLiteral(#a2)}, {typeName(#T1), typeName(#T2)}});
#define QUILLORA_L10N_SIG_M3(key, T1, a1, T2, a2, T3, a3)                                  \
    list.append({QStringLiteral(#key),                                                     \
                 {QStringLiteral(#a1), QStringLiteral(#a2), QStringLiteral(#a3)},          \
                 {typeName(#T1), typeName(#T2), typeName(#T3)}});
    QUILLORA_L10N_MESSAGES(QUILLORA_L10N_SIG_M1, QUILLORA_L10N_SIG_M2, QUILLORA_L10N_SIG_M3)
#undef QUILLORA_L10N_SIG_M1
#undef QUILLORA_L10N_SIG_M2
#undef QUILLORA_L10N_SIG_M3
    return list;
}

}  // namespace quillora
