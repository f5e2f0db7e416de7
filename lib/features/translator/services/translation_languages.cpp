/*
 * Holds the interpreter's language list and the short texts for the two sides, and normalises the
 * language codes that come in. Incoming codes are reduced to a lower-case form before they are
 * looked up, so the tables hold lower-case codes only. Interface language codes take the longer
 * way through modernCode(), which also strips regions and replaces deprecated subtags; codes of
 * the interpreter's own languages pass through LanguageMapper alone.
 */
#include "features/translator/services/translation_languages.h"

#include <QHash>

#include "core/utils/language_mapper.h"
#include "l10n/locale_format.h"

namespace quillora {

namespace {

// In the order the pickers list them.
const char* const kCodes[] = {
    "sk", "cs", "en", "de", "fr", "es", "pt", "it", "pl", "hu", "nl", "sv", "da", "fi", "no", "ro",
    "bg", "hr", "sr", "sl", "el", "tr", "ru", "uk", "ar", "he", "hi", "bn", "mr", "te", "ta", "gu",
    "kn", "ml", "pa", "vi", "id", "ko", "ja", "zh"
};

// The literals are UTF-8 and must be read with fromUtf8; only the code is plain ASCII.
struct Side {
    const char* code;
    const char* idle;
    const char* recording;
    const char* busy;
    const char* emptyHint;
};

// Covers fewer languages than kCodes: "nl" is offered but has no row here. Rows are found by code,
// so their order does not matter.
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

// Built once, at the first call; callers share the one list by reference.
const QStringList& TranslationLanguages::codes() {
    static const QStringList list = [] {
        QStringList out;
        for (const char* code : kCodes) out.append(QString::fromLatin1(code));
        return out;
    }();
    return list;
}

QString TranslationLanguages::modernCode(const QString& code) {
    // The registry's replacements of deprecated language subtags that can still reach us.
    static const QHash<QString, QString> replaced{{"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"},
                                                  {"mo", "ro"}, {"tl", "fil"}, {"sh", "sr"}};
    // Cuts at the underscore first and then at the hyphen, so "zh-Hant_TW" becomes "zh-Hant" and
    // then "zh", and "iw_IL" becomes "iw", which the table turns into "he".
    const QString base = code.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
    // A base without a replacement stands for itself.
    return LanguageMapper::toIso1(replaced.value(base, base)).toLower();
}

QString TranslationLanguages::name(const QString& code, const QString& uiLanguage) {
    const QString wanted = LanguageMapper::toIso1(code).toLower();
    // The fallback shows the code as it was passed in, not its mapped form: an unknown "xx" reads
    // "XX".
    if (!offers(wanted)) return code.toUpper();
    return LocaleFormat(modernCode(uiLanguage)).languageName(wanted);
}

std::optional<TranslationLanguages::SideTexts> TranslationLanguages::sideTexts(const QString& code) {
    const QString wanted = LanguageMapper::toIso1(code).toLower();
    for (const Side& s : kSides) {
        if (wanted == QLatin1String(s.code))
            return SideTexts{QString::fromUtf8(s.idle), QString::fromUtf8(s.recording), QString::fromUtf8(s.busy),
                             QString::fromUtf8(s.emptyHint)};
    }
    // Also reached for offered languages without a row, so callers must handle an empty answer.
    return std::nullopt;
}

QString TranslationLanguages::defaultLanguageA(const QString& uiLanguage) {
    const QString code = modernCode(uiLanguage);
    // The normalised code is returned, not the argument, so the result is one that offers()
    // accepts.
    return offers(code) ? code : QStringLiteral("en");
}

}  // namespace quillora
