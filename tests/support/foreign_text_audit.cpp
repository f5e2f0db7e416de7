/*
 * Finds texts on a screen that belong to another interface language. The built-in catalogue is
 * turned once into a set of whole texts and a set of fixed message parts per language. Each shown
 * text is then tested in order: the language's own whole texts, foreign letters, the language's
 * own message parts, and last the other languages' texts. Both public checks share that decision
 * and differ in where the texts come from and how a finding is described.
 */
#include "support/foreign_text_audit.h"

#include "core/theme/app_theme.h"
#include "l10n/l10n_catalogue.h"
#include "l10n/l10n_table.h"
#include "support/screen_text_audit.h"
#include <QFont>
#include <QHash>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSet>

namespace quillora::test {

namespace {

// A shorter fixed part would turn up inside unrelated texts by chance, so messages that leave only
// such parts are not matched at all.
constexpr qsizetype kShortestPart = 6;

struct LanguageTexts {
    QSet<QString> whole;  // plain texts
    QSet<QString> parts;  // the longest fixed part of each wording of a message with parameters
};

// The longest stretch of `wording` between its parameters.
QString longestFixedPart(const QString& wording, const L10nMemberSpec& member) {
    QString pattern;
    // Joins the parameters into one alternation, such as \{count\}|\{name\}; the escape is needed
    // because braces have a meaning of their own in a pattern.
    for (const L10nMemberSpec::Param& param : member.params)
        pattern += (pattern.isEmpty() ? QString() : QStringLiteral("|")) + QRegularExpression::escape('{' + param.name + '}');
    QString longest;
    // "Delete {count} selected notes" splits into "Delete" and "selected notes", and the second is
    // kept. Of two parts equally long the first wins.
    for (const QString& part : wording.split(QRegularExpression(pattern)))
        if (part.trimmed().size() > longest.size()) longest = part.trimmed();
    return longest;
}

LanguageTexts textsOf(const QString& code) {
    const auto table = L10nCatalogue::builtIn().table(code);
    LanguageTexts texts;
    for (const QString& key : table->keys()) {
        const L10nMessage* message = table->message(key);
        const L10nMemberSpec* member = table->memberDef(key);
        if (!message) continue;
        if (!member || member->params.isEmpty()) {
            texts.whole.insert(message->text);
            continue;
        }
        // Plural forms can differ in their fixed words, so each form adds its own part; a message
        // without forms adds its single text.
        QStringList wordings = message->forms.values();
        if (wordings.isEmpty()) wordings << message->text;
        for (const QString& wording : wordings) {
            const QString part = longestFixedPart(wording, *member);
            if (part.size() >= kShortestPart) texts.parts.insert(part);
        }
    }
    return texts;
}

const QHash<QString, LanguageTexts>& allTexts() {
    // Built on the first call and kept for the process, since walking every catalogue for each
    // text shown would repeat the same work.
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

// The letters Slovak writes and the language `code` does not (German, Hungarian and
// French share a few of them).
QString slovakLettersForeignTo(const QString& code) {
    static const QString slovak = QString::fromUtf8("áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ");
    static const QHash<QString, QString> own = {
        {QStringLiteral("de"), QString::fromUtf8("äÄéÉ")},
        {QStringLiteral("hu"), QString::fromUtf8("áéíóúÁÉÍÓÚ")},
        {QStringLiteral("fr"), QString::fromUtf8("éôÉÔ")},
        {QStringLiteral("cs"), slovak},
        {QStringLiteral("sk"), slovak},
    };
    // A language without an entry in `own` gets an empty string here, so all the Slovak letters
    // count as foreign to it; for "cs" and "sk" none do.
    QString foreign;
    for (const QChar c : slovak)
        if (!own.value(code).contains(c)) foreign += c;
    return foreign;
}

// Why `text` is foreign to `code`, or nothing when it is not.
QString foreignReason(const QString& text, const QString& code) {
    const QString trimmed = text.trimmed();
    const auto& all = allTexts();
    // value() returns a copy, which the reference keeps alive to the end of the function. An
    // unknown code gives empty sets, so nothing counts as its own.
    const LanguageTexts& own = all.value(code);
    // The language's own whole texts include every language's own name ("Slovenčina").
    if (trimmed.isEmpty() || own.whole.contains(trimmed)) return {};
    QString letters;
    const QString foreignLetters = slovakLettersForeignTo(code);
    // Runs before the match on message parts, so a message of the right language filled with a
    // Slovak value is still reported. Each letter is named once: "Načítať" under "de" gives "číť".
    for (const QChar c : trimmed)
        if (foreignLetters.contains(c) && !letters.contains(c)) letters += c;
    if (!letters.isEmpty()) return QStringLiteral("letters %1 are not written in %2").arg(letters, code);
    if (has(own, trimmed)) return {};
    QStringList languages;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (it.key() != code && has(it.value(), trimmed)) languages << it.key();
    // A text that no catalogue holds cannot be assigned to a language, so it passes.
    if (languages.isEmpty()) return {};
    // The hash has no fixed order; sorting keeps the message the same from run to run.
    languages.sort();
    return QStringLiteral("a text of %1, not of %2").arg(languages.join(QStringLiteral(", ")), code);
}

}  // namespace

QStringList ForeignTextAudit::foreignTexts(const QStringList& shown, const QString& code, const QStringList& allowed) {
    QStringList found;
    for (const QString& text : shown) {
        // Compared before trimming, so an allowed entry must equal the shown text exactly, spaces
        // included.
        if (allowed.contains(text)) continue;
        const QString reason = foreignReason(text, code);
        if (!reason.isEmpty()) found << QStringLiteral("\"%1\": %2").arg(text.trimmed(), reason);
    }
    return found;
}

QStringList ForeignTextAudit::foreignTexts(QQuickItem* root, const QString& code, const QStringList& allowed) {
    QStringList found;
    for (QQuickItem* item : ScreenTextAudit::textItems(root)) {
        if (item->property("font").value<QFont>().family() == AppTheme::iconFont()) continue;
        const QString text = item->property("text").toString();
        if (allowed.contains(text)) continue;
        const QString reason = foreignReason(text, code);
        if (!reason.isEmpty()) found << QStringLiteral("%1: %2").arg(ScreenTextAudit::describe(item), reason);
    }
    return found;
}

}  // namespace quillora::test
