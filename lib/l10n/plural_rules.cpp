/*
 * Answers which plural category a count takes and which categories a language has. Each query goes
 * through one process-wide cache, filled on a language's first use with ICU's rules and two lists
 * worked out from them. Entries are never removed or changed after that, so they can be read
 * without the lock.
 */
#include "l10n/plural_rules.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <memory>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

namespace quillora {
namespace {

struct LanguageRules {
    std::unique_ptr<icu::PluralRules> rules;
    QStringList categories;
    QStringList wholeNumberCategories;
};

QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString select(const icu::PluralRules& rules, qint64 count) {
    // ICU takes a double, which holds whole counts exactly up to 2^53.
    return toQString(rules.select(static_cast<double>(count)));
}

const LanguageRules* rulesFor(const QString& language) {
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<LanguageRules>> cache;
    // Held while an entry is built, so two threads cannot build the same language twice. The
    // returned pointer outlives the lock because the cache keeps the entry, and a rehash moves
    // only the shared pointers.
    QMutexLocker lock(&mutex);
    auto found = cache.constFind(language);
    if (found != cache.constEnd()) return found.value().get();

    auto entry = std::make_shared<LanguageRules>();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(language.toLatin1().constData());
    entry->rules.reset(icu::PluralRules::forLocale(locale, status));
    // The entry is cached even without rules, so a failed language is not tried again and answers
    // "other" from then on.
    if (U_FAILURE(status)) entry->rules.reset();
    if (entry->rules) {
        status = U_ZERO_ERROR;
        std::unique_ptr<icu::StringEnumeration> keywords(entry->rules->getKeywords(status));
        if (U_SUCCESS(status) && keywords) {
            while (const icu::UnicodeString* keyword = keywords->snext(status)) {
                if (U_FAILURE(status)) break;
                entry->categories << toQString(*keyword);
            }
        }
        // 0 to 199 reach every whole-number category of the 14 languages except the
        // millions of the Romance languages, whose forms fall back to "other" anyway.
        for (qint64 n = 0; n < 200; ++n) {
            // Found by trial: in Polish 0 gives "many", 1 "one" and 2 "few".
            const QString category = select(*entry->rules, n);
            if (!entry->wholeNumberCategories.contains(category)) entry->wholeNumberCategories << category;
        }
    }
    // Guarantees "other" in both lists, even where no whole count reaches it, as in Polish, or
    // where the rules failed to load.
    if (!entry->categories.contains(QStringLiteral("other"))) entry->categories << QStringLiteral("other");
    if (!entry->wholeNumberCategories.contains(QStringLiteral("other")))
        entry->wholeNumberCategories << QStringLiteral("other");
    cache.insert(language, entry);
    return entry.get();
}

}  // namespace

QString PluralRules::category(const QString& language, qint64 count) {
    const LanguageRules* rules = rulesFor(language);
    if (!rules->rules) return QStringLiteral("other");
    return select(*rules->rules, count);
}

QStringList PluralRules::categories(const QString& language) {
    return rulesFor(language)->categories;
}

QStringList PluralRules::wholeNumberCategories(const QString& language) {
    return rulesFor(language)->wholeNumberCategories;
}

bool PluralRules::isCategoryName(const QString& name) {
    static const QStringList names = {QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two"),
                                      QStringLiteral("few"),  QStringLiteral("many"), QStringLiteral("other")};
    return names.contains(name);
}

}  // namespace quillora
