/*
 * Formats values for display in one language, using Qt's locale for sizes and plain decimals and
 * ICU for percentages, spans, dates and language names. Dates of every kind pass through one
 * skeleton formatter, which expects wall-clock fields labelled as UTC. Where ICU reports a
 * failure, the methods fall back to simpler text instead of returning an error. ICU objects are
 * created for each call, so calls share no formatter.
 */
#include "l10n/locale_format.h"

#include "l10n/l10n.h"
#include "l10n/l10n_catalogue.h"

#include <QStringList>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locdspnm.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace quillora {
namespace {

// Both types hold UTF-16 units; the length is passed because ICU's buffer need not end in a null.
QString toQString(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The caller owns the result. A name other than the three tested gives the day unit, so a misspelt
// unit is shown as days.
icu::MeasureUnit* createUnit(const char* unit, UErrorCode& status) {
    const std::string name(unit);
    if (name == "second") return icu::MeasureUnit::createSecond(status);
    if (name == "minute") return icu::MeasureUnit::createMinute(status);
    if (name == "hour") return icu::MeasureUnit::createHour(status);
    return icu::MeasureUnit::createDay(status);
}

}  // namespace

LocaleFormat::LocaleFormat(const QString& languageCode) : code_(languageCode), locale_(languageCode) {}

QString LocaleFormat::dataSize(qint64 bytes) const {
    // Qt writes every count of bytes with one plural form ("1 bytes").
    if (bytes > -1024 && bytes < 1024) {
        // A language without a table borrows the English wording, while the number is still
        // written by this object's own locale.
        std::shared_ptr<const L10nTable> table = L10nCatalogue::builtIn().table(code_);
        if (!table) table = L10nCatalogue::builtIn().table(QStringLiteral("en"));
        return L10n(table).dataSizeBytes(bytes, locale_.toString(bytes));
    }
    // From 1024 bytes on, 1536 is divided by 1024 and shown as 1.5 with the kilobyte sign.
    return locale_.formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString LocaleFormat::dataSizeLimit(qint64 bytes) const {
    if (bytes > -1024 && bytes < 1024) return dataSize(bytes);
    // No decimals are kept, so a limit between whole units is rounded: 1700 bytes is about 1.66
    // KiB and shows as 2 KiB.
    return locale_.formattedDataSize(bytes, 0, QLocale::DataSizeIecFormat);
}

QString LocaleFormat::transferProgress(qint64 received, std::optional<qint64> total) const {
    // A total of zero or less counts as unknown, which also keeps the division below from dividing
    // by zero.
    if (!total || *total <= 0) return dataSize(received);
    // More bytes than announced still show as full: 1200 of 1000 gives 1.2, cut to 1.0.
    const double fraction = std::clamp(static_cast<double>(received) / static_cast<double>(*total), 0.0, 1.0);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> percent(
        icu::NumberFormat::createPercentInstance(icu::Locale(code_.toLatin1().constData()), status));
    icu::UnicodeString share;
    if (U_SUCCESS(status)) percent->format(fraction, share);
    // ICU's percent format multiplies by 100 itself; the fallback has to do it by hand, so 0.5
    // becomes "50%" in both cases, apart from the language's own spacing and sign.
    const QString shown = U_SUCCESS(status) ? toQString(share) : QString::number(std::lround(fraction * 100)) + QLatin1Char('%');
    return shown + QStringLiteral(" \u2022 ") + dataSize(received) + QStringLiteral(" / ") + dataSize(*total);
}

QString LocaleFormat::span(double amount, const char* unit, int decimals) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(code_.toLatin1().constData());
    std::unique_ptr<icu::MeasureUnit> measure(createUnit(unit, status));
    std::unique_ptr<icu::NumberFormat> number(icu::NumberFormat::createInstance(where, status));
    // Must come before the formatter is used, as a failed creation leaves nothing to call. The
    // fallback is the bare number without its unit.
    if (U_FAILURE(status)) return decimal(amount, decimals);
    // Equal minimum and maximum fix the number of places: with 1, both 2 and 2.04 are written with
    // one decimal.
    number->setMinimumFractionDigits(decimals);
    number->setMaximumFractionDigits(decimals);
    // The measure format takes ownership of the number formatter, and the measure below that of
    // the unit, hence the two releases.
    icu::MeasureFormat format(where, UMEASFMT_WIDTH_SHORT, number.release(), status);
    icu::UnicodeString out;
    icu::FieldPosition position;
    const icu::Measure value(icu::Formattable(amount), measure.release(), status);
    if (U_FAILURE(status)) return decimal(amount, decimals);
    format.formatMeasures(&value, 1, out, position, status);
    return U_SUCCESS(status) ? toQString(out) : decimal(amount, decimals);
}

// Formats all the parts in one ICU call, so the language decides how they are joined. If ICU
// fails, the numbers alone are joined by spaces: one hour and one minute become "1 1".
QString LocaleFormat::narrowSpan(const QList<std::pair<qint64, const char*>>& parts) const {
    const auto plain = [&] {
        QStringList numbers;
        for (const auto& part : parts) numbers << locale_.toString(part.first);
        return numbers.join(QLatin1Char(' '));
    };
    UErrorCode status = U_ZERO_ERROR;
    icu::MeasureFormat format(icu::Locale(code_.toLatin1().constData()), UMEASFMT_WIDTH_NARROW, status);
    std::vector<icu::Measure> measures;
    measures.reserve(size_t(parts.size()));
    for (const auto& part : parts)
        measures.emplace_back(icu::Formattable(static_cast<int64_t>(part.first)), createUnit(part.second, status), status);
    // ICU calls do nothing once the status holds an error, so one check covers the format and all
    // the measures. An empty list ends here too and gives an empty text.
    if (U_FAILURE(status) || measures.empty()) return plain();
    icu::UnicodeString out;
    icu::FieldPosition position;
    format.formatMeasures(measures.data(), int32_t(measures.size()), out, position, status);
    return U_SUCCESS(status) ? toQString(out) : plain();
}

QString LocaleFormat::decimal(double value, int decimals) const {
    // Works on a copy, so that the stored locale keeps its group separators: 1234.5 is "1234.5"
    // here in English, not "1,234.5".
    QLocale plain = locale_;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', decimals);
}

QString LocaleFormat::date(const QDate& date) const {
    // Midnight is labelled UTC to match the formatter's zone; local midnight could land on the
    // neighbouring day.
    return skeleton(QDateTime(date, QTime(0, 0), QTimeZone::utc()), "yMd");
}

QString LocaleFormat::dayMonth(const QDate& date) const {
    return skeleton(QDateTime(date, QTime(0, 0), QTimeZone::utc()), "Md");
}

QString LocaleFormat::dateTime(const QDateTime& time) const {
    const QDateTime local = time.toLocalTime();
    // Keeps the local clock reading and only relabels it: 14:30 at UTC+2 is passed on as 14:30 UTC
    // and printed as 14:30. The "j" in the skeleton lets the language choose a 12- or 24-hour
    // clock.
    return skeleton(QDateTime(local.date(), local.time(), QTimeZone::utc()), "yMdjmm");
}

QString LocaleFormat::monthYear(const QDate& date) const {
    return skeleton(QDateTime(date, QTime(0, 0), QTimeZone::utc()), "yMMMM", true);
}

// `local` carries the wall-clock fields as UTC, and ICU formats them in UTC, so no time
// zone database is consulted twice.
QString LocaleFormat::skeleton(const QDateTime& local, const char* pattern, bool standalone) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where(code_.toLatin1().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status)) return locale_.toString(local, QLocale::ShortFormat);
    // The skeleton only names the wanted fields; the generator supplies their order and separators
    // for the language.
    const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString(pattern), status);
    icu::SimpleDateFormat format(best, where, status);
    if (U_FAILURE(status)) return locale_.toString(local, QLocale::ShortFormat);
    if (standalone) format.setContext(UDISPCTX_CAPITALIZATION_FOR_STANDALONE, status);
    // The format takes ownership of the zone. Without this line it would use the system's zone and
    // shift the relabelled fields.
    format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString("UTC")));
    icu::UnicodeString out;
    format.format(static_cast<UDate>(local.toMSecsSinceEpoch()), out);
    return toQString(out);
}

QString LocaleFormat::languageName(const QString& code) const {
    UDisplayContext contexts[] = {UDISPCTX_CAPITALIZATION_FOR_UI_LIST_OR_MENU, UDISPCTX_STANDARD_NAMES};
    std::unique_ptr<icu::LocaleDisplayNames> names(
        icu::LocaleDisplayNames::createInstance(icu::Locale(code_.toLatin1().constData()), contexts, 2));
    if (!names) return code;
    icu::UnicodeString out;
    names->languageDisplayName(code.toLower().toLatin1().constData(), out);
    const QString name = toQString(out);
    return name.isEmpty() ? code : name;
}

}  // namespace quillora
