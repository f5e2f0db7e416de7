#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quillora {

// The interpreter's languages: the codes it offers, their names in the interface
// language, and the few texts each side reads in its own language.
class TranslationLanguages {
public:
    struct SideTexts {
        QString idle;
        QString recording;
        QString busy;
        QString emptyHint;
    };

    // The 40 two-letter codes in the order the pickers list them.
    static const QStringList& codes();
    static bool offers(const QString& code) { return codes().contains(code); }

    // `code`'s name in the interface language `uiLanguage`, as a list entry; a code
    // that is not offered in upper case.
    static QString name(const QString& code, const QString& uiLanguage);

    // The texts in the side's own language; none for a language without them (the
    // interface's messages stand in).
    static std::optional<SideTexts> sideTexts(const QString& code);

    // The interface language's modern subtag ("iw" -> "he", "in" -> "id"), two-letter form.
    static QString modernCode(const QString& code);
    // The user's side by default: the interface language when offered, else "en".
    static QString defaultLanguageA(const QString& uiLanguage);
    // The other side by default: "es" for an English user, "en" for everyone else.
    static QString defaultLanguageB(const QString& languageA) {
        return languageA == QLatin1String("en") ? QStringLiteral("es") : QStringLiteral("en");
    }
};

}  // namespace quillora
