/*
 * Checks LanguageMapper's conversions between two-letter codes, three-letter codes and locale ids.
 * A table covers single conversions with their odd inputs, and a round trip over a list of codes
 * checks that the functions agree with one another.
 */
#include "core/utils/language_mapper.h"

#include <gtest/gtest.h>

#include <functional>

using quillora::LanguageMapper;

namespace {

struct Case {
    // Used only in the failure message, since a std::function cannot name what it holds.
    const char* function;
    std::function<QString(const QString&)> convert;
    QString in;
    QString out;
};

TEST(LanguageMapper, ConvertsBetweenTheForms) {
    const auto whisper = &LanguageMapper::toWhisperFormat;
    const auto eleven = &LanguageMapper::toElevenLabsFormat;
    const auto iso1 = &LanguageMapper::toIso1;
    const auto locale = &LanguageMapper::toLocaleId;
    // The rows fix the edges: toWhisperFormat is case-sensitive, so SLK passes through unchanged,
    // while toIso1 cuts EN_us at the underscore and lowers it to en, yet leaves a bare SK as it
    // is. dut and gre are the bibliographic codes of ISO 639-2 for Dutch and Greek, beside nld and
    // ell. toLocaleId turns xx into xx_XX by repeating the code in capitals.
    const Case cases[] = {
        {"toWhisperFormat", whisper, QStringLiteral("slk"), QStringLiteral("sk")},
        {"toWhisperFormat", whisper, QStringLiteral("zho"), QStringLiteral("zh")},
        {"toWhisperFormat", whisper, QStringLiteral("dut"), QStringLiteral("nl")},
        {"toWhisperFormat", whisper, QStringLiteral("sk"), QStringLiteral("sk")},
        {"toWhisperFormat", whisper, QStringLiteral("auto"), QStringLiteral("auto")},
        {"toWhisperFormat", whisper, QString(), QString()},
        {"toWhisperFormat", whisper, QStringLiteral("SLK"), QStringLiteral("SLK")},
        {"toElevenLabsFormat", eleven, QStringLiteral("zh"), QStringLiteral("zho")},
        {"toElevenLabsFormat", eleven, QStringLiteral("ko"), QStringLiteral("kor")},
        {"toElevenLabsFormat", eleven, QStringLiteral("auto"), QStringLiteral("auto")},
        {"toElevenLabsFormat", eleven, QStringLiteral("slk"), QStringLiteral("slk")},
        {"toElevenLabsFormat", eleven, QStringLiteral("xx"), QStringLiteral("xx")},
        {"toIso1", iso1, QStringLiteral("SK"), QStringLiteral("SK")},
        {"toIso1", iso1, QStringLiteral("EN_us"), QStringLiteral("en")},
        {"toIso1", iso1, QStringLiteral("sk_SK"), QStringLiteral("sk")},
        {"toIso1", iso1, QStringLiteral("slk"), QStringLiteral("sk")},
        {"toIso1", iso1, QStringLiteral("cmn"), QStringLiteral("zh")},
        {"toIso1", iso1, QStringLiteral("gre"), QStringLiteral("el")},
        {"toIso1", iso1, QStringLiteral("auto"), QStringLiteral("auto")},
        {"toLocaleId", locale, QStringLiteral("sk"), QStringLiteral("sk_SK")},
        {"toLocaleId", locale, QStringLiteral("pt"), QStringLiteral("pt_PT")},
        {"toLocaleId", locale, QStringLiteral("auto"), QStringLiteral("auto_AUTO")},
        {"toLocaleId", locale, QStringLiteral("xx"), QStringLiteral("xx_XX")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.convert(c.in).toStdString(), c.out.toStdString()) << c.function << "(" << c.in.toStdString() << ")";
}

TEST(LanguageMapper, EveryTwoLetterCodeRoundTrips) {
    const char* codes[] = {"sk", "cs", "en", "de", "fr", "es", "pt", "it", "pl", "ru", "uk", "ja", "zh", "hu",
                           "nl", "sv", "da", "fi", "no", "ro", "bg", "hr", "sr", "sl", "el", "tr", "ar", "he",
                           "hi", "bn", "mr", "te", "ta", "gu", "kn", "ml", "pa", "vi", "id", "ko"};
    for (const char* code : codes) {
        const QString two = QString::fromLatin1(code);
        const QString three = LanguageMapper::toElevenLabsFormat(two);
        // toElevenLabsFormat hands back a code such as xx unchanged, so a listed code without a
        // mapping could still round trip as itself; the length tells it apart.
        EXPECT_EQ(three.size(), 3) << code;
        EXPECT_EQ(LanguageMapper::toWhisperFormat(three), two) << code;
        // sk must give sk_ at the front, whatever region follows.
        EXPECT_EQ(LanguageMapper::toLocaleId(two).left(3), two + QLatin1Char('_')) << code;
    }
}

}  // namespace
