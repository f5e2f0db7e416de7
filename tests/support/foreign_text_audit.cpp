#include "support/foreign_text_audit.h"

#include "core/theme/app_theme.h"
#include "l10n/l10n.h"
#include "l10n/l10n_catalogue.h"
#include "l10n/l10n_table.h"
#include "support/screen_text_audit.h"
#include <QFont>
#include <QHash>
#include <QQuickItem>
#include <QSet>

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

// The check of leftover English or Slovak wording.
namespace {

// The letters Slovak writes and each of the other languages does not (German and
// Hungarian share a few of them).
QString slovakLettersForeignTo(const QString& code) {
    static const QString slovak = QString::fromUtf8("áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ");
    static const QHash<QString, QString> own = {
        {QStringLiteral("de"), QString::fromUtf8("äÄéÉ")},
        {QStringLiteral("hu"), QString::fromUtf8("áéíóúÁÉÍÓÚ")},
        {QStringLiteral("cs"), slovak},
        {QStringLiteral("sk"), slovak},
    };
    QString foreign;
    for (const QChar c : slovak)
        if (!own.value(code).contains(c)) foreign += c;
    return foreign;
}

// Whole wordings of English and Slovak members that the language under test words otherwise.
const QSet<QString>& foreignWordings(const QString& code) {
    static QHash<QString, QSet<QString>> cache;
    auto found = cache.find(code);
    if (found != cache.end()) return *found;
    QSet<QString> wordings;
    const L10nCatalogue& catalogue = L10nCatalogue::builtIn();
    const auto mine = catalogue.table(code);
    for (const QString& other : {QStringLiteral("en"), QStringLiteral("sk")}) {
        if (other == code) continue;
        const auto theirs = catalogue.table(other);
        for (const QString& key : theirs->keys()) {
            const L10nMessage* their = theirs->message(key);
            const L10nMessage* my = mine->message(key);
            if (!their || !my || their->text == my->text || their->text.size() < 4) continue;
            // A wording with parameters is matched by its fixed part before the first one.
            const QString fixed = their->text.section(QLatin1Char('{'), 0, 0).trimmed();
            if (fixed.size() >= 4) wordings.insert(fixed);
        }
    }
    return *cache.insert(code, wordings);
}

}  // namespace

bool ForeignTextAudit::isForeign(const QString& text, const QString& code) {
    const QString letters = slovakLettersForeignTo(code);
    for (const QChar c : text)
        if (letters.contains(c)) return true;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return false;
    for (const QString& wording : foreignWordings(code))
        if (trimmed == wording || (wording.size() >= 12 && trimmed.startsWith(wording))) return true;
    return false;
}

QStringList ForeignTextAudit::foreignTexts(QQuickItem* root, const QString& code, const QStringList& allowed) {
    QStringList problems;
    for (QQuickItem* item : ScreenTextAudit::textItems(root)) {
        // An icon is drawn from its name in the icon font; the name is no text to read.
        if (item->property("font").value<QFont>().family() == AppTheme::iconFont()) continue;
        const QString text = item->property("text").toString();
        if (allowed.contains(text) || !isForeign(text, code)) continue;
        problems << QStringLiteral("%1: not in %2").arg(ScreenTextAudit::describe(item), code);
    }
    return problems;
}

}  // namespace quillora::test
