#include "features/translator/services/translation_languages.h"

#include <QHash>

#include "core/utils/language_mapper.h"

namespace quillora {

namespace {

struct Names {
    const char* code;
    const char* english;
    const char* slovak;
    const char* german;
};

// In the order the pickers list them.
const Names kNames[] = {
    {"sk", "Slovak", "slovenčina", "Slowakisch"},       {"cs", "Czech", "čeština", "Tschechisch"},
    {"en", "English", "angličtina", "Englisch"},        {"de", "German", "nemčina", "Deutsch"},
    {"fr", "French", "francúzština", "Französisch"},    {"es", "Spanish", "španielčina", "Spanisch"},
    {"pt", "Portuguese", "portugalčina", "Portugiesisch"}, {"it", "Italian", "taliančina", "Italienisch"},
    {"pl", "Polish", "poľština", "Polnisch"},           {"hu", "Hungarian", "maďarčina", "Ungarisch"},
    {"nl", "Dutch", "holandčina", "Niederländisch"},    {"sv", "Swedish", "švédčina", "Schwedisch"},
    {"da", "Danish", "dánčina", "Dänisch"},             {"fi", "Finnish", "fínčina", "Finnisch"},
    {"no", "Norwegian", "nórčina", "Norwegisch"},       {"ro", "Romanian", "rumunčina", "Rumänisch"},
    {"bg", "Bulgarian", "bulharčina", "Bulgarisch"},    {"hr", "Croatian", "chorvátčina", "Kroatisch"},
    {"sr", "Serbian", "srbčina", "Serbisch"},           {"sl", "Slovenian", "slovinčina", "Slowenisch"},
    {"el", "Greek", "gréčtina", "Griechisch"},          {"tr", "Turkish", "turečtina", "Türkisch"},
    {"ru", "Russian", "ruština", "Russisch"},           {"uk", "Ukrainian", "ukrajinčina", "Ukrainisch"},
    {"ar", "Arabic", "arabčina", "Arabisch"},           {"he", "Hebrew", "hebrejčina", "Hebräisch"},
    {"hi", "Hindi", "hindčina", "Hindi"},               {"bn", "Bengali", "bengálčina", "Bengalisch"},
    {"mr", "Marathi", "maráthčina", "Marathi"},         {"te", "Telugu", "telugčina", "Telugu"},
    {"ta", "Tamil", "tamilčina", "Tamil"},              {"gu", "Gujarati", "gudžarátčina", "Gujarati"},
    {"kn", "Kannada", "kannadčina", "Kannada"},         {"ml", "Malayalam", "malajálamčina", "Malayalam"},
    {"pa", "Punjabi", "pandžábčina", "Punjabi"},        {"vi", "Vietnamese", "vietnamčina", "Vietnamesisch"},
    {"id", "Indonesian", "indonézština", "Indonesisch"}, {"ko", "Korean", "kórejčina", "Koreanisch"},
    {"ja", "Japanese", "japončina", "Japanisch"},       {"zh", "Chinese", "čínština", "Chinesisch"},
};

struct Side {
    const char* code;
    const char* idle;
    const char* recording;
    const char* busy;
    const char* emptyHint;
};

const Side kSides[] = {
    {"sk", "Ťukni a hovor", "Ťukni pre stop", "Prekladám…", "Tu sa zobrazí slovenčina"},
    {"cs", "Klepni a mluv", "Klepni pro stop", "Překládám…", "Tady se zobrazí čeština"},
    {"en", "Tap and speak", "Tap to stop", "Translating…", "English appears here"},
    {"de", "Tippen und sprechen", "Zum Stoppen tippen", "Übersetze…", "Deutsch erscheint hier"},
    {"fr", "Touchez et parlez", "Touchez pour arrêter", "Traduction…", "Le français apparaît ici"},
    {"es", "Toca y habla", "Toca para detener", "Traduciendo…", "Aquí aparecerá español"},
    {"pt", "Toque e fale", "Toque para parar", "Traduzindo…", "O português aparece aqui"},
    {"it", "Tocca e parla", "Tocca per fermare", "Traduzione…", "Qui appare l’italiano"},
    {"pl", "Dotknij i mów", "Dotknij, aby zatrzymać", "Tłumaczę…", "Tutaj pojawi się polski"},
    {"ru", "Нажмите и говорите", "Нажмите, чтобы остановить", "Перевожу…", "Здесь появится русский"},
    {"uk", "Торкніться і говоріть", "Торкніться, щоб зупинити", "Перекладаю…", "Тут з’явиться українська"},
    {"ja", "タップして話す", "タップして停止", "翻訳中…", "ここに日本語が表示されます"},
    {"zh", "点按并说话", "点按停止", "正在翻译…", "中文会显示在这里"},
    {"hu", "Koppints és beszélj", "Koppints a leállításhoz", "Fordítás…", "Itt jelenik meg a magyar"},
};

}  // namespace

const QStringList& TranslationLanguages::codes() {
    static const QStringList list = [] {
        QStringList out;
        for (const Names& n : kNames) out.append(QString::fromLatin1(n.code));
        return out;
    }();
    return list;
}

QString TranslationLanguages::modernCode(const QString& code) {
    // The registry's replacements of deprecated language subtags that can still reach us.
    static const QHash<QString, QString> replaced{{"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"},
                                                  {"mo", "ro"}, {"tl", "fil"}, {"sh", "sr"}};
    const QString base = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    return LanguageMapper::toIso1(replaced.value(base, base)).toLower();
}

QString TranslationLanguages::name(const QString& code, const QString& uiLanguage) {
    const QString ui = modernCode(uiLanguage);
    const QString wanted = LanguageMapper::toIso1(code).toLower();
    for (const Names& n : kNames) {
        if (wanted != QLatin1String(n.code)) continue;
        if (ui == QLatin1String("sk")) return QString::fromUtf8(n.slovak);
        if (ui == QLatin1String("de")) return QString::fromUtf8(n.german);
        return QString::fromUtf8(n.english);
    }
    return code.toUpper();
}

std::optional<TranslationLanguages::SideTexts> TranslationLanguages::sideTexts(const QString& code) {
    const QString wanted = LanguageMapper::toIso1(code).toLower();
    for (const Side& s : kSides) {
        if (wanted == QLatin1String(s.code))
            return SideTexts{QString::fromUtf8(s.idle), QString::fromUtf8(s.recording), QString::fromUtf8(s.busy),
                             QString::fromUtf8(s.emptyHint)};
    }
    return std::nullopt;
}

QString TranslationLanguages::defaultLanguageA(const QString& uiLanguage) {
    const QString code = modernCode(uiLanguage);
    return offers(code) ? code : QStringLiteral("en");
}

}  // namespace quillora
