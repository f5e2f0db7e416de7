#include "support/foreign_text_audit.h"

#include <QHash>
#include <QQuickItem>
#include <QSet>

#include "l10n/l10n.h"
#include "l10n/l10n_catalogue.h"
#include "support/screen_text_audit.h"

namespace quillora::test {

namespace {

constexpr qsizetype kShortestPart = 6;
const QChar kArgument(0x0001);

struct LanguageTexts {
    QSet<QString> whole;  // plain texts
    QSet<QString> parts;  // the longest fixed part of each message with text parameters
};

LanguageTexts textsOf(const QString& code) {
    const L10n l10n(L10nCatalogue::builtIn().table(code));
    LanguageTexts texts;
    for (const L10n::Signature& s : L10n::signatures()) {
        if (s.params.isEmpty()) {
            texts.whole.insert(l10n.text(s.key));
            continue;
        }
        if (s.types.contains(QStringLiteral("int"))) continue;
        QVariantList args;
        for (qsizetype i = 0; i < s.params.size(); ++i) args << QString(kArgument);
        QString longest;
        for (const QString& part : l10n.format(s.key, args).split(kArgument))
            if (part.trimmed().size() > longest.size()) longest = part.trimmed();
        if (longest.size() >= kShortestPart) texts.parts.insert(longest);
    }
    return texts;
}

const QHash<QString, LanguageTexts>& allTexts() {
    static const QHash<QString, LanguageTexts> all = [] {
        QHash<QString, LanguageTexts> map;
        for (const QString& code : L10nCatalogue::supportedLanguages()) map.insert(code, textsOf(code));
        return map;
    }();
    return all;
}

bool has(const LanguageTexts& texts, const QString& shown) {
    if (texts.whole.contains(shown)) return true;
    for (const QString& part : texts.parts)
        if (shown.contains(part)) return true;
    return false;
}

}  // namespace

QStringList ForeignTextAudit::otherLanguageTexts(const QStringList& shown, const QString& code) {
    const auto& all = allTexts();
    const LanguageTexts& own = all.value(code);
    QStringList found;
    for (const QString& text : shown) {
        const QString trimmed = text.trimmed();
        if (trimmed.isEmpty() || own.whole.contains(trimmed)) continue;
        QStringList languages;
        for (auto it = all.constBegin(); it != all.constEnd(); ++it)
            if (it.key() != code && has(it.value(), trimmed)) languages << it.key();
        if (languages.isEmpty() || has(own, trimmed)) continue;
        languages.sort();
        found << QStringLiteral("\"%1\" (%2)").arg(trimmed, languages.join(", "));
    }
    return found;
}

QStringList ForeignTextAudit::otherLanguageTexts(QQuickItem* root, const QString& code) {
    QStringList shown;
    for (QQuickItem* item : ScreenTextAudit::textItems(root)) shown << item->property("text").toString();
    return otherLanguageTexts(shown, code);
}

}  // namespace quillora::test
