/*
 * Translates language codes by looking them up in hash tables built from one list of languages.
 * The tables are filled on first use and only read afterwards, so each conversion is a lookup plus
 * a fallback for codes that are not listed. Lookups are exact and case-sensitive: "EN" is not
 * found as "en".
 */
#include "core/utils/language_mapper.h"

#include <QHash>

namespace quillora {

namespace {

struct Language {
    const char* iso1;
    const char* iso3;
    const char* locale;
};

// Each two-letter and three-letter code may appear only once, since a later row would overwrite an
// earlier one in the tables.
constexpr Language kLanguages[] = {
    {"sk", "slk", "sk_SK"}, {"cs", "ces", "cs_CZ"}, {"en", "eng", "en_US"}, {"de", "deu", "de_DE"},
    {"fr", "fra", "fr_FR"}, {"es", "spa", "es_ES"}, {"pt", "por", "pt_PT"}, {"it", "ita", "it_IT"},
    {"pl", "pol", "pl_PL"}, {"ru", "rus", "ru_RU"}, {"uk", "ukr", "uk_UA"}, {"ja", "jpn", "ja_JP"},
    {"zh", "zho", "zh_CN"}, {"hu", "hun", "hu_HU"}, {"nl", "nld", "nl_NL"}, {"sv", "swe", "sv_SE"},
    {"da", "dan", "da_DK"}, {"fi", "fin", "fi_FI"}, {"no", "nor", "no_NO"}, {"ro", "ron", "ro_RO"},
    {"bg", "bul", "bg_BG"}, {"hr", "hrv", "hr_HR"}, {"sr", "srp", "sr_RS"}, {"sl", "slv", "sl_SI"},
    {"el", "ell", "el_GR"}, {"tr", "tur", "tr_TR"}, {"ar", "ara", "ar_SA"}, {"he", "heb", "he_IL"},
    {"hi", "hin", "hi_IN"}, {"bn", "ben", "bn_IN"}, {"mr", "mar", "mr_IN"}, {"te", "tel", "te_IN"},
    {"ta", "tam", "ta_IN"}, {"gu", "guj", "gu_IN"}, {"kn", "kan", "kn_IN"}, {"ml", "mal", "ml_IN"},
    {"pa", "pan", "pa_IN"}, {"vi", "vie", "vi_VN"}, {"id", "ind", "id_ID"}, {"ko", "kor", "ko_KR"},
};

struct Tables {
    QHash<QString, QString> iso3ToIso1;
    QHash<QString, QString> iso1ToIso3;
    QHash<QString, QString> iso1ToLocale;
};

// The static local is built once, even when several threads make the first call.
const Tables& tables() {
    static const Tables t = [] {
        Tables r;
        for (const auto& l : kLanguages) {
            r.iso3ToIso1.insert(QLatin1String(l.iso3), QLatin1String(l.iso1));
            r.iso1ToIso3.insert(QLatin1String(l.iso1), QLatin1String(l.iso3));
            r.iso1ToLocale.insert(QLatin1String(l.iso1), QLatin1String(l.locale));
        }
        // Older or alternative three-letter codes some engines report; read only.
        r.iso3ToIso1.insert(QStringLiteral("cmn"), QStringLiteral("zh"));
        // Aliases go into this one direction only: "dut" becomes "nl", while "nl" still becomes
        // "nld".
        r.iso3ToIso1.insert(QStringLiteral("dut"), QStringLiteral("nl"));
        r.iso3ToIso1.insert(QStringLiteral("rum"), QStringLiteral("ro"));
        r.iso3ToIso1.insert(QStringLiteral("gre"), QStringLiteral("el"));
        return r;
    }();
    return t;
}

// An empty code and "auto" name no language, so the converters that check this hand them back
// untouched.
bool isAutoOrEmpty(const QString& code) { return code.isEmpty() || code == QLatin1String("auto"); }

}  // namespace

QString LanguageMapper::toWhisperFormat(const QString& code) {
    if (isAutoOrEmpty(code)) return code;
    return tables().iso3ToIso1.value(code, code);
}

QString LanguageMapper::toElevenLabsFormat(const QString& code) {
    if (isAutoOrEmpty(code)) return code;
    // The second argument is the default, so a code already in three-letter form, such as "slk",
    // comes back as it is.
    return tables().iso1ToIso3.value(code, code);
}

QString LanguageMapper::toIso1(const QString& code) {
    if (isAutoOrEmpty(code)) return code;
    const auto it = tables().iso3ToIso1.constFind(code);
    if (it != tables().iso3ToIso1.constEnd()) return *it;
    // Only the part before the underscore counts, taken as two letters: "en_GB" gives "en". A code
    // with a hyphen, such as "en-GB", does not match and is returned whole.
    if (code.contains(QLatin1Char('_'))) return code.left(2).toLower();
    return code;
}

QString LanguageMapper::toLocaleId(const QString& code) {
    // Keyed by two-letter codes, so other forms need toIso1 first.
    const auto it = tables().iso1ToLocale.constFind(code);
    if (it != tables().iso1ToLocale.constEnd()) return *it;
    return code + QLatin1Char('_') + code.toUpper();
}

}  // namespace quillora
