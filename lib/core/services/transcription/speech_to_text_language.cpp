#include "core/services/transcription/speech_to_text_language.h"

#include <QHash>

namespace quillora {

namespace {

// TODO(stt): switch to the shared LanguageMapper once it is on main.
struct CodeTables {
    QHash<QString, QString> toThree;
    QHash<QString, QString> toTwo;
};

const CodeTables& tables() {
    static const CodeTables t = [] {
        CodeTables c;
        const char* pairs[][2] = {
            {"sk", "slk"}, {"cs", "ces"}, {"en", "eng"}, {"de", "deu"}, {"fr", "fra"}, {"es", "spa"}, {"pt", "por"},
            {"it", "ita"}, {"pl", "pol"}, {"ru", "rus"}, {"uk", "ukr"}, {"ja", "jpn"}, {"zh", "zho"}, {"hu", "hun"},
            {"nl", "nld"}, {"sv", "swe"}, {"da", "dan"}, {"fi", "fin"}, {"no", "nor"}, {"ro", "ron"}, {"bg", "bul"},
            {"hr", "hrv"}, {"sr", "srp"}, {"sl", "slv"}, {"el", "ell"}, {"tr", "tur"}, {"ar", "ara"}, {"he", "heb"},
            {"hi", "hin"}, {"bn", "ben"}, {"mr", "mar"}, {"te", "tel"}, {"ta", "tam"}, {"gu", "guj"}, {"kn", "kan"},
            {"ml", "mal"}, {"pa", "pan"}, {"vi", "vie"}, {"id", "ind"}, {"ko", "kor"},
        };
        for (const auto& [two, three] : pairs) {
            c.toThree.insert(QString::fromLatin1(two), QString::fromLatin1(three));
            c.toTwo.insert(QString::fromLatin1(three), QString::fromLatin1(two));
        }
        for (const auto& [three, two] : {std::pair{"cmn", "zh"}, {"dut", "nl"}, {"rum", "ro"}, {"gre", "el"}})
            c.toTwo.insert(QString::fromLatin1(three), QString::fromLatin1(two));
        return c;
    }();
    return t;
}

bool meansDetect(const QString& code) { return code.isEmpty() || code == QLatin1String("auto"); }

}  // namespace

std::optional<QString> SpeechToTextLanguage::whisperField(const QString& language) {
    if (meansDetect(language)) return std::nullopt;
    return tables().toTwo.value(language, language);
}

std::optional<QString> SpeechToTextLanguage::elevenLabsField(const QString& language) {
    if (meansDetect(language)) return std::nullopt;
    return tables().toThree.value(language, language);
}

}  // namespace quillora
