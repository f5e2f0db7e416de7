#pragma once

#include "l10n/l10n.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace quillora {

// A locale that names no interface language reached `lookupL10n`.
class UnsupportedLocaleError : public std::runtime_error {
public:
    explicit UnsupportedLocaleError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A locale tag split into its parts: "zh_Hant_TW" or "zh-Hant-TW".
struct L10nLocale {
    QString language;
    QString script;
    QString country;

    static L10nLocale parse(const QString& tag);
    // Language, script and country, those present, joined by underscores.
    QString toString() const;
};

// The catalogue of the locale's language; script and country play no part.
// Throws UnsupportedLocaleError when the language is none of the 14.
L10n lookupL10n(const QString& localeTag);

// How the view layer asks for the catalogue of a locale.
class L10nDelegate {
public:
    // The 14 bare language codes, in lookup order.
    static const QStringList& supportedLocales();
    static bool isSupported(const QString& localeTag);
    // Already finished: the catalogue never waits for anything.
    static QFuture<L10n> load(const QString& localeTag);
    // Rebuilding a view never reloads the catalogue.
    static bool shouldReload(const L10nDelegate& /*old*/) { return false; }
};

}  // namespace quillora
