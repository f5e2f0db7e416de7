/*
 * Leads from a locale tag to a finished message table. The tag is split into parts, its language
 * is normalised and looked up among the supported codes, and the built-in catalogue then supplies
 * the table. `isSupported` and `lookupL10n` share that one lookup, so they cannot disagree about a
 * tag. `load` wraps the same synchronous call in a future, for callers that expect one.
 */
#include "l10n/l10n_delegate.h"

#include "l10n/l10n_catalogue.h"
#include "l10n/language_code_normalizer.h"

#include <QRegularExpression>
#include <QPromise>
#include <algorithm>

namespace quillora {
namespace {

// An empty result means that the language is not supported. Only the language part is used, so
// "de_AT" and "de-CH" lead to the same code.
QString supportedCode(const QString& localeTag) {
    const QString code = LanguageCodeNormalizer::normalize(L10nLocale::parse(localeTag).language);
    return L10nCatalogue::supportedLanguages().contains(code) ? code : QString();
}

}  // namespace

// Accepts underscores and hyphens in any mix and evens out the case: "zh-hant-tw" becomes zh,
// Hant, TW. A blank tag gives a locale with all parts empty. The first part is taken as the
// language without a check; later parts that fit neither pattern are dropped.
L10nLocale L10nLocale::parse(const QString& tag) {
    static const QRegularExpression separators(QStringLiteral("[_-]"));
    const QStringList parts = tag.trimmed().split(separators, Qt::SkipEmptyParts);
    L10nLocale locale;
    if (parts.isEmpty()) return locale;
    locale.language = parts[0].toLower();
    for (int i = 1; i < parts.size(); ++i) {
        const QString& part = parts[i];
        const bool letters = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isLetter(); });
        const bool digits = std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        // A script counts only directly after the language and has four letters. A country is two
        // letters or three digits, as in "es-419", and the first match is kept.
        if (i == 1 && part.size() == 4 && letters)
            locale.script = part.left(1).toUpper() + part.mid(1).toLower();
        else if (locale.country.isEmpty() && ((part.size() == 2 && letters) || (part.size() == 3 && digits)))
            locale.country = part.toUpper();
    }
    return locale;
}

QString L10nLocale::toString() const {
    QStringList parts;
    for (const QString& part : {language, script, country})
        if (!part.isEmpty()) parts << part;
    return parts.join(QLatin1Char('_'));
}

// Callers that cannot handle the exception should ask `L10nDelegate::isSupported` first; it
// applies the same test.
L10n lookupL10n(const QString& localeTag) {
    const QString code = supportedCode(localeTag);
    if (code.isEmpty()) {
        throw UnsupportedLocaleError(
            QStringLiteral("L10n.delegate failed to load unsupported locale \"%1\". "
                           "The message catalogue probably lacks a file for this language.")
                .arg(L10nLocale::parse(localeTag).toString()));
    }
    return L10n(L10nCatalogue::builtIn().table(code));
}

const QStringList& L10nDelegate::supportedLocales() { return L10nCatalogue::supportedLanguages(); }

bool L10nDelegate::isSupported(const QString& localeTag) { return !supportedCode(localeTag).isEmpty(); }

// All the work is done before this returns, on the caller's thread. An unsupported locale does not
// throw here: the exception is stored in the future and comes out when the result is asked for.
QFuture<L10n> L10nDelegate::load(const QString& localeTag) {
    QPromise<L10n> promise;
    QFuture<L10n> future = promise.future();
    promise.start();
    try {
        promise.addResult(lookupL10n(localeTag));
    } catch (...) {
        promise.setException(std::current_exception());
    }
    // Needed after a result and after an exception alike; a QPromise destroyed unfinished cancels
    // its future.
    promise.finish();
    return future;
}

}  // namespace quillora
