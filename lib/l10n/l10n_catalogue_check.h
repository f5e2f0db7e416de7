#pragma once

#include "l10n/l10n_catalogue.h"

#include <QStringList>

namespace quillora {

// Finds what a translator or an editor of the catalogue got wrong, one line per fault:
// a member a complete language lacks, a wording for a member that stays English in that
// language, placeholders that differ from English, plural forms a language needs or
// does not have, a shared member pointing nowhere, a member marked as translated in only
// some languages (a name kept the same in all of them is marked with an empty list).
// Incomplete languages may lack members (English stands in for them) but are held to
// every other rule.
class L10nCatalogueCheck {
public:
    static QStringList run(const L10nCatalogue& catalogue);

private:
    static void checkEnglish(const L10nCatalogue& catalogue, QStringList& problems);
    static void checkLanguage(const L10nCatalogue& catalogue, const QString& code, QStringList& problems);
    static void checkMessage(const L10nMemberSpec& memberDef, const L10nMessage& message, const QString& code,
                             QStringList& problems);
};

}  // namespace quillora
