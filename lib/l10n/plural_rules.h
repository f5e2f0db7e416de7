#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// CLDR cardinal plural categories ("zero", "one", "two", "few", "many", "other") of a
// language, from ICU's rules. Rules are built once per language and shared by all threads.
class PluralRules {
public:
    // The category of a whole count in `language` (a bare code such as "sk").
    // A language ICU does not know answers "other".
    static QString category(const QString& language, qint64 count);
    // Every category the language's rules name, fractions included.
    static QStringList categories(const QString& language);
    // The categories that whole counts reach; a message with forms must give each of them.
    static QStringList wholeNumberCategories(const QString& language);
    // True for the six CLDR category names.
    static bool isCategoryName(const QString& name);
};

}  // namespace quillora
