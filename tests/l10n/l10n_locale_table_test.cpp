// Counts, dates, sizes, spans and language names as each of the 14 interface languages
// writes them: the words by the catalogue's plural forms, the rest by the language's own
// conventions (Qt for numbers and sizes, ICU for dates, units and names).
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "l10n/locale_format.h"
#include "core/notes/models/voice_note.h"
#include "l10n/l10n_catalogue.h"
#include "l10n_fixtures.h"

#include <gtest/gtest.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>

namespace quillora::test {
namespace {

struct LocaleRow {
    const char* language;
    const char* notes[5];  // noteCountLabel of 0, 1, 2, 5 and 21
    const char* date;      // 17 December 2026
    const char* size;      // 87,347 bytes
    const char* bytes[5];  // 0, 1, 2, 5 and 1023 bytes: the catalogue's word, the language's digit groups
    const char* span;      // 0.2 seconds
    const char* ukrainian;  // the language name of "uk"
};

// French puts a narrow no-break space (U+202F) between a number and its unit.
const LocaleRow kRows[] = {
    {"cs", {"0 poznámek", "1 poznámka", "2 poznámky", "5 poznámek", "21 poznámek"}, "17. 12. 2026", "85,3 kB", {"0 bajtů", "1 bajt", "2 bajty", "5 bajtů", "1\u00a0023 bajtů"}, "0,2 s", "Ukrajinština"},
    {"de", {"0 Notizen", "1 Notiz", "2 Notizen", "5 Notizen", "21 Notizen"}, "17.12.2026", "85,3 kB", {"0 Bytes", "1 Byte", "2 Bytes", "5 Bytes", "1.023 Bytes"}, "0,2 Sek.", "Ukrainisch"},
    {"en", {"0 notes", "1 note", "2 notes", "5 notes", "21 notes"}, "12/17/2026", "85.3 kB", {"0 bytes", "1 byte", "2 bytes", "5 bytes", "1,023 bytes"}, "0.2 sec", "Ukrainian"},
    {"es", {"0 notas", "1 nota", "2 notas", "5 notas", "21 notas"}, "17/12/2026", "85,3 kB", {"0 bytes", "1 byte", "2 bytes", "5 bytes", "1023 bytes"}, "0,2 s", "Ucraniano"},
    {"fr", {"0 note", "1 note", "2 notes", "5 notes", "21 notes"}, "17/12/2026", "85,3 ko", {"0 octet", "1 octet", "2 octets", "5 octets", "1\u202f023 octets"}, "0,2\u202fs", "Ukrainien"},
    {"hu", {"0 jegyzet", "1 jegyzet", "2 jegyzet", "5 jegyzet", "21 jegyzet"}, "2026. 12. 17.", "85,3 kB", {"0 bájt", "1 bájt", "2 bájt", "5 bájt", "1\u00a0023 bájt"}, "0,2 mp", "ukrán"},
    {"it", {"0 note", "1 nota", "2 note", "5 note", "21 note"}, "17/12/2026", "85,3 kB", {"0 byte", "1 byte", "2 byte", "5 byte", "1.023 byte"}, "0,2 s", "Ucraino"},
    {"ja", {"0 件のノート", "1 件のノート", "2 件のノート", "5 件のノート", "21 件のノート"}, "2026/12/17", "85.3 KB", {"0 バイト", "1 バイト", "2 バイト", "5 バイト", "1,023 バイト"}, "0.2 秒", "ウクライナ語"},
    {"pl", {"0 notatek", "1 notatka", "2 notatki", "5 notatek", "21 notatek"}, "17.12.2026", "85,3 kB", {"0 bajtów", "1 bajt", "2 bajty", "5 bajtów", "1023 bajty"}, "0,2 sek.", "ukraiński"},
    {"pt", {"0 nota", "1 nota", "2 notas", "5 notas", "21 notas"}, "17/12/2026", "85,3 kB", {"0 byte", "1 byte", "2 bytes", "5 bytes", "1.023 bytes"}, "0,2 s", "Ucraniano"},
    {"ru", {"0 заметок", "1 заметка", "2 заметки", "5 заметок", "21 заметка"}, "17.12.2026", "85,3 кБ", {"0 байт", "1 байт", "2 байта", "5 байт", "1\u00a0023 байта"}, "0,2 с", "Украинский"},
    {"sk", {"0 poznámok", "1 poznámka", "2 poznámky", "5 poznámok", "21 poznámok"}, "17. 12. 2026", "85,3 kB", {"0 bajtov", "1 bajt", "2 bajty", "5 bajtov", "1\u00a0023 bajtov"}, "0,2 s", "Ukrajinčina"},
    {"uk", {"0 нотаток", "1 нотатка", "2 нотатки", "5 нотаток", "21 нотатка"}, "17.12.2026", "85,3 кБ", {"0 байтів", "1 байт", "2 байти", "5 байтів", "1\u00a0023 байти"}, "0,2 с", "Українська"},
    {"zh", {"0 条笔记", "1 条笔记", "2 条笔记", "5 条笔记", "21 条笔记"}, "2026/12/17", "85.3 kB", {"0 字节", "1 字节", "2 字节", "5 字节", "1,023 字节"}, "0.2秒", "乌克兰语"},
};

TEST(LocaleTable, CountsDatesSizesSpansAndNamesInEveryLanguage) {
    const qint64 counts[] = {0, 1, 2, 5, 21};
    ASSERT_EQ(std::size(kRows), 14u);
    for (const LocaleRow& row : kRows) {
        const L10n l10n = lookupL10n(row.language);
        const LocaleFormat format = l10n.formats();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(l10n.noteCountLabel(counts[i]), QString::fromUtf8(row.notes[i])) << row.language << " " << counts[i];
        EXPECT_EQ(format.date(QDate(2026, 12, 17)), QString::fromUtf8(row.date)) << row.language;
        EXPECT_EQ(format.dataSize(87347), QString::fromUtf8(row.size)) << row.language;
        const qint64 bytes[] = {0, 1, 2, 5, 1023};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(format.dataSize(bytes[i]), QString::fromUtf8(row.bytes[i])) << row.language << " " << bytes[i];
        EXPECT_EQ(format.span(0.2, "second", 1), QString::fromUtf8(row.span)) << row.language;
        EXPECT_EQ(format.languageName("uk"), QString::fromUtf8(row.ukrainian)) << row.language;
    }
}

// A cap ("larger than 64 KiB") is a whole number of binary units, in the language's
// symbols where it has its own; below a kibibyte it is the catalogue's word for bytes.
TEST(LocaleTable, LimitsAreWholeBinaryUnits) {
    const struct {
        const char* language;
        qint64 bytes;
        const char* shown;
    } rows[] = {
        {"en", 65536, "64 KiB"}, {"de", 1 << 20, "1 MiB"},      {"fr", 65536, "64 Kio"},
        {"fr", 1 << 20, "1 Mio"}, {"en", 512, "512 bytes"},     {"ru", 1, "1 \u0431\u0430\u0439\u0442"},
        {"ja", 3LL << 30, "3 GiB"}, {"pl", 1023, "1023 bajty"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(LocaleFormat(row.language).dataSizeLimit(row.bytes), QString::fromUtf8(row.shown))
            << row.language << " " << row.bytes;
}

TEST(LocaleTable, MonthHeadersAndDaysWithTheirTimes) {
    const struct {
        const char* language;
        const char* month;  // December 2026, as a calendar's header
        const char* dateTime;  // 5 March 2026, 9:07
    } rows[] = {
        {"en", "December 2026", "3/5/2026, 9:07\u202fAM"},
        {"de", "Dezember 2026", "5.3.2026, 09:07"},
        {"fr", "Décembre 2026", "05/03/2026 09:07"},
        {"ja", "2026年12月", "2026/3/5 9:07"},
        {"pl", "Grudzień 2026", "5.03.2026, 09:07"},
    };
    for (const auto& row : rows) {
        const LocaleFormat format(row.language);
        EXPECT_EQ(format.monthYear(QDate(2026, 12, 1)), QString::fromUtf8(row.month)) << row.language;
        EXPECT_EQ(format.dateTime(QDateTime(QDate(2026, 3, 5), QTime(9, 7))), QString::fromUtf8(row.dateTime))
            << row.language;
    }
}

TEST(LocaleTable, NumbersKeepTheirDigitsAndRefuseNothing) {
    // Decimal places as asked, no group separator inside a short number; an unknown code
    // is its own name.
    EXPECT_EQ(LocaleFormat("fr").decimal(1234.25, 1), "1234,3");
    EXPECT_EQ(LocaleFormat("en").decimal(2.5, 1), "2.5");
    EXPECT_EQ(LocaleFormat("en").languageName("qqq"), "qqq");
    EXPECT_EQ(LocaleFormat("de").dataSize(0), "0 Bytes");
}

// A note card writes a recording's length as a clock does (1:05, 1:02:05); every interface
// language writes a clock duration that way, with these digits and colons, so the card's
// form is each language's own.
TEST(LocaleTable, EveryLanguageWritesAClockDurationAsTheNoteCardDoes) {
    const auto clock = [](const char* language, std::initializer_list<std::pair<int, icu::MeasureUnit*>> parts) {
        UErrorCode status = U_ZERO_ERROR;
        icu::MeasureFormat format{icu::Locale(language), UMEASFMT_WIDTH_NUMERIC, status};
        std::vector<icu::Measure> measures;
        for (const auto& [amount, unit] : parts) measures.emplace_back(icu::Formattable(amount), unit, status);
        icu::UnicodeString out;
        icu::FieldPosition position;
        format.formatMeasures(measures.data(), int32_t(measures.size()), out, position, status);
        EXPECT_TRUE(U_SUCCESS(status)) << language;
        return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
    };
    VoiceNote shortNote, longNote;
    shortNote.duration = std::chrono::seconds(65);
    longNote.duration = std::chrono::seconds(3725);
    for (const QString& code : L10nCatalogue::supportedLanguages()) {
        const QByteArray language = code.toLatin1();
        UErrorCode status = U_ZERO_ERROR;
        EXPECT_EQ(clock(language, {{1, icu::MeasureUnit::createMinute(status)}, {5, icu::MeasureUnit::createSecond(status)}}),
                  shortNote.durationString()) << language.constData();
        EXPECT_EQ(clock(language, {{1, icu::MeasureUnit::createHour(status)}, {2, icu::MeasureUnit::createMinute(status)},
                                   {5, icu::MeasureUnit::createSecond(status)}}),
                  longNote.durationString()) << language.constData();
    }
}

}  // namespace
}  // namespace quillora::test
