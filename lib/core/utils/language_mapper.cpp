#include "core/utils/language_mapper.h"

#include <QHash>

namespace quillora {

namespace {

const QHash<QString, QString>& iso3ToIso1() {
    static const QHash<QString, QString> table = [] {
        static const char* const pairs[][2] = {
            {"slk", "sk"}, {"ces", "cs"}, {"eng", "en"}, {"deu", "de"}, {"fra", "fr"}, {"spa", "es"},
            {"por", "pt"}, {"ita", "it"}, {"pol", "pl"}, {"rus", "ru"}, {"ukr", "uk"}, {"jpn", "ja"},
            {"zho", "zh"}, {"hun", "hu"}, {"nld", "nl"}, {"swe", "sv"}, {"dan", "da"}, {"fin", "fi"},
            {"nor", "no"}, {"ron", "ro"}, {"bul", "bg"}, {"hrv", "hr"}, {"srp", "sr"}, {"slv", "sl"},
            {"ell", "el"}, {"tur", "tr"}, {"ara", "ar"}, {"heb", "he"}, {"hin", "hi"}, {"ben", "bn"},
            {"mar", "mr"}, {"tel", "te"}, {"tam", "ta"}, {"guj", "gu"}, {"kan", "kn"}, {"mal", "ml"},
            {"pan", "pa"}, {"vie", "vi"}, {"ind", "id"}, {"kor", "ko"},
            // Older or macro-language codes read the same way.
            {"cmn", "zh"}, {"dut", "nl"}, {"rum", "ro"}, {"gre", "el"},
        };
        QHash<QString, QString> map;
        for (const auto& pair : pairs) map.insert(QString::fromLatin1(pair[0]), QString::fromLatin1(pair[1]));
        return map;
    }();
    return table;
}

}  // namespace

QString LanguageMapper::toIso1(const QString& code) {
    if (code.isEmpty() || code == QLatin1String("auto")) return code;
    const auto it = iso3ToIso1().constFind(code);
    if (it != iso3ToIso1().constEnd()) return *it;
    if (code.contains(QLatin1Char('_'))) return code.left(2).toLower();
    return code;
}

}  // namespace quillora
