/*
 * Turns a parsed catalogue into one flat list of fault lines, which stays empty when nothing is
 * wrong. Read errors come first, then faults in the English member specs, then those of each
 * language in lookup order. The specs are the measure throughout: a language's wordings are held
 * against the parameters and plural rules declared there, not against the English sentence. The
 * checks share no state but the list, which they append to by reference, and they carry on after a
 * fault so that one run reports as much as it can.
 */
#include "l10n/l10n_catalogue_check.h"

#include "l10n/plural_rules.h"

#include <QRegularExpression>
#include <QSet>

namespace quillora {
namespace {

// Collects the names in braces as a set, so a repeated one counts once: "{name}: {count} notes,
// {count} new" gives name and count. Only word characters may stand between the braces; "{ name }"
// with spaces is plain text here.
QSet<QString> placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("\\{(\\w+)\\}"));
    QSet<QString> names;
    for (auto it = pattern.globalMatch(text); it.hasNext();) names.insert(it.next().captured(1));
    return names;
}

// Builds the prefix of a fault line, such as "de: merge: ". Both values go into one `arg` call, so
// a percent sign inside the first is not taken for a place to fill.
QString where(const QString& code, const QString& key) { return QStringLiteral("%1: %2: ").arg(code, key); }

// A QSet has no dependable order, so the names are sorted to keep a fault line the same from run
// to run.
QStringList sorted(QSet<QString> set) {
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

}  // namespace

QStringList L10nCatalogueCheck::run(const L10nCatalogue& catalogue) {
    // A copy, so that faults can be appended without touching the catalogue's own list.
    QStringList problems = catalogue.errors();
    checkEnglish(catalogue, problems);
    for (const QString& code : L10nCatalogue::supportedLanguages()) {
        // `checkLanguage` follows the file pointer without testing it, so a language without a
        // file must be reported and passed over here.
        if (!catalogue.file(code)) {
            problems << QStringLiteral("%1: no catalogue file").arg(code);
            continue;
        }
        checkLanguage(catalogue, code, problems);
    }
    return problems;
}

// Checks the specs by themselves, before any wording is looked at: parameter names, the plural
// parameter, the language list and, for aliases, the members they point to.
void L10nCatalogueCheck::checkEnglish(const L10nCatalogue& catalogue, QStringList& problems) {
    const auto& languages = L10nCatalogue::supportedLanguages();
    for (const L10nMemberSpec& memberDef : catalogue.memberDefs()) {
        // In the messages below `arg` applies to the literal alone and the prefix is joined on
        // afterwards, so a key is never searched for places to fill.
        const QString at = where(QStringLiteral("en"), memberDef.key);
        for (const L10nMemberSpec::Param& param : memberDef.params)
            if (param.name.isEmpty()) problems << at + QStringLiteral("a parameter without a name");
        if (!memberDef.pluralParam.isEmpty()) {
            const int index = memberDef.paramIndex(memberDef.pluralParam);
            // The index is tested first because -1 must not reach `params`. One message covers
            // both cases: a name that is no parameter, and a parameter that is a text.
            if (index < 0 || memberDef.params[index].type != L10nMemberSpec::ParamType::count)
                problems << at + QStringLiteral("plural forms chosen by \"%1\", which is no count").arg(memberDef.pluralParam);
        }
        // Three states matter here: unset means that languages translate the member as usual, an
        // empty list keeps the English text, and a filled list is checked name by name.
        if (memberDef.translatedIn) {
            for (const QString& code : *memberDef.translatedIn)
                if (!languages.contains(code)) problems << at + QStringLiteral("unknown language \"%1\"").arg(code);
            // An empty list keeps a name the same everywhere; a list naming only some
            // languages leaves the others showing English, which a person reading them
            // meets as a screen in the wrong language.
            QStringList untranslated;
            // English is left out, since it has its own text whatever the list says. A list
            // holding only "de" and "fr" therefore reports the other eleven of the fourteen
            // languages.
            for (const QString& code : languages)
                if (code != QLatin1String("en") && !memberDef.translatedIn->isEmpty() &&
                    !memberDef.translatedIn->contains(code))
                    untranslated << code;
            if (!untranslated.isEmpty())
                problems << at + QStringLiteral("translated in only some languages, not in %1").arg(untranslated.join(", "));
        }
        if (!memberDef.isAlias()) continue;
        // The general target comes first, then the per-language exceptions. A target named more
        // than once is checked, and reported, once for each mention.
        QStringList targets = {memberDef.sameAs};
        for (auto it = memberDef.sameAsIn.constBegin(); it != memberDef.sameAsIn.constEnd(); ++it) {
            if (!languages.contains(it.key())) problems << at + QStringLiteral("unknown language \"%1\"").arg(it.key());
            targets << it.value();
        }
        for (const QString& target : targets) {
            auto found = catalogue.memberDefs().constFind(target);
            // The target must hold a text itself, because `aliasTarget` goes one step and does not
            // follow a chain. An alias that names itself is caught by the same test.
            if (found == catalogue.memberDefs().constEnd() || found->isAlias()) {
                problems << at + QStringLiteral("shares the text of \"%1\", which is no member with a text").arg(target);
                continue;
            }
            // Names are compared in order, not as sets: callers pass arguments by position, so
            // "name, count" against "count, name" is a fault even though both hold the same names.
            QStringList mine, theirs;
            for (const auto& p : memberDef.params) mine << p.name;
            for (const auto& p : found->params) theirs << p.name;
            if (mine != theirs)
                problems << at + QStringLiteral("parameters (%1) differ from those of \"%2\" (%3)")
                                     .arg(mine.join(", "), target, theirs.join(", "));
        }
    }
}

// Works in two passes: first over the wordings the file has, then, for a strict language, over the
// members it ought to have. The file must exist; `run` sees to that.
void L10nCatalogueCheck::checkLanguage(const L10nCatalogue& catalogue, const QString& code, QStringList& problems) {
    const L10nCatalogue::LanguageFile* file = catalogue.file(code);
    // English is held to completeness whatever its own flag says, since it is the text the other
    // languages fall back to.
    const bool strict = file->complete || code == QLatin1String("en");
    for (auto it = file->own.constBegin(); it != file->own.constEnd(); ++it) {
        auto memberDef = catalogue.memberDefs().constFind(it.key());
        // This test has to come before any use of `memberDef`, which is an end iterator for an
        // unknown key.
        if (memberDef == catalogue.memberDefs().constEnd()) {
            problems << where(code, it.key()) + QStringLiteral("no such member in English");
            continue;
        }
        // A wording that should not exist gets this one line; its placeholders and plural forms
        // are not looked at.
        if (!memberDef->hasOwnTextIn(code)) {
            problems << where(code, it.key()) + QStringLiteral("stays English in this language");
            continue;
        }
        checkMessage(*memberDef, it.value(), code, problems);
    }
    if (!strict) return;
    // Aliases are passed over because their text comes from another member, and so are members
    // that stay English in this language.
    for (const L10nMemberSpec& memberDef : catalogue.memberDefs())
        if (!memberDef.isAlias() && memberDef.hasOwnTextIn(code) && !file->own.contains(memberDef.key))
            problems << where(code, memberDef.key) + QStringLiteral("missing");
}

// Checks one wording, or one set of plural forms, against the member's declared parameters and
// then against the language's plural categories.
void L10nCatalogueCheck::checkMessage(const L10nMemberSpec& memberDef, const L10nMessage& message, const QString& code,
                                      QStringList& problems) {
    const QString at = where(code, memberDef.key);
    QSet<QString> declared, required;
    for (const L10nMemberSpec::Param& param : memberDef.params) {
        declared.insert(param.name);
        // A parameter that may be omitted is still declared, so using it is no fault and leaving
        // it out is none either.
        if (!memberDef.mayOmit.contains(param.name)) required.insert(param.name);
    }
    QSet<QString> used;
    const QList<QString> wordings = message.hasForms() ? message.forms.values() : QList<QString>{message.text};
    // Placeholders are pooled over all forms. With "One note" for one and "{count} notes" for
    // other, count is regarded as used, although the first form lacks it.
    for (const QString& wording : wordings) used.unite(placeholders(wording));
    if (const QSet<QString> unknown = used - declared; !unknown.isEmpty())
        problems << at + QStringLiteral("unknown placeholders %1").arg(sorted(unknown).join(", "));
    if (const QSet<QString> missing = required - used; !missing.isEmpty())
        problems << at + QStringLiteral("placeholders missing: %1").arg(sorted(missing).join(", "));

    // Categories that whole numbers can fall into are demanded; the wider set fetched further down
    // is what a language may give. A category found only in the wider set is thus accepted but not
    // required.
    const QStringList needed = PluralRules::wholeNumberCategories(code);
    if (!message.hasForms()) {
        // One plain text is enough for a language with a single whole-number category, even when
        // the member asks for plural forms.
        if (memberDef.pluralInAll && needed.size() > 1)
            problems << at + QStringLiteral("needs the plural forms %1").arg(needed.join(", "));
        return;
    }
    // With no count to choose a form by, the categories do not matter, so this fault ends the
    // check.
    if (memberDef.pluralParam.isEmpty()) {
        problems << at + QStringLiteral("plural forms for a message without a count");
        return;
    }
    const QStringList known = PluralRules::categories(code);
    for (auto it = message.forms.constBegin(); it != message.forms.constEnd(); ++it)
        if (!known.contains(it.key())) problems << at + QStringLiteral("no plural form \"%1\" in this language").arg(it.key());
    for (const QString& category : needed)
        if (!message.forms.contains(category)) problems << at + QStringLiteral("plural form \"%1\" missing").arg(category);
}

}  // namespace quillora
