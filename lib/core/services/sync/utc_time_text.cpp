#include "core/services/sync/utc_time_text.h"

#include <QRegularExpression>

#include "core/utils/cached_utc_conversion.h"

namespace quillora {

QString UtcTimeText::format(const QDateTime& time) { return format(time, 0); }

QString UtcTimeText::format(const QDateTime& time, int microsecondsPastMilli) {
    const QDateTime utc = CachedUtcConversion::toUtc(time);
    const QDate date = utc.date();
    const QTime clock = utc.time();
    // Written by hand: a format pattern is parsed anew on every call, and sync writes two
    // times per row it sends.
    QString text = date.year() >= 1 && date.year() <= 9999
                       ? QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", date.year(), date.month(), date.day(),
                                           clock.hour(), clock.minute(), clock.second(), clock.msec())
                       : utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsecondsPastMilli > 0) text += QStringLiteral("%1").arg(microsecondsPastMilli % 1000, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

namespace {

// The digits at [from, from + count) as a number, or -1 when one is not an ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count) {
    if (from + count > text.size()) return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t ch = text[i].unicode();
        if (ch < u'0' || ch > u'9') return -1;
        value = value * 10 + (ch - u'0');
    }
    return value;
}

// The forms sync itself writes and the backend answers, in UTC ("Z", "+00:00", "+00",
// no offset) with whole seconds and any fraction, read without a regular expression:
// sync reads several times per row. None for anything else, which the general reading
// below then decides on.
std::optional<QDateTime> readUtcForm(QStringView text) {
    if (text.size() < 19 || text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u' ') ||
        text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2), minute = digitsAt(text, 14, 2), second = digitsAt(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    qsizetype pos = 19;
    int msec = 0;
    if (pos < text.size() && text[pos] == u'.') {
        const qsizetype start = ++pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') ++pos;
        if (pos == start) return std::nullopt;
        for (qsizetype i = start; i < start + 3; ++i) msec = msec * 10 + (i < pos ? text[i].unicode() - u'0' : 0);
    }
    const QStringView zone = text.mid(pos);
    if (!zone.isEmpty() && zone != u"Z" && zone != u"+00:00" && zone != u"+00" && zone != u"+0000") return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, msec);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

}  // namespace

std::optional<QDateTime> UtcTimeText::parse(const QString& text) {
    if (const auto utc = readUtcForm(QStringView(text).trimmed())) return utc;
    // Qt reads at most milliseconds: cut longer fractions down before parsing.
    static const QRegularExpression shape(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2}[T ]\d{2}:\d{2}(?::\d{2})?)(?:\.(\d+))?(Z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto match = shape.match(text.trimmed());
    if (!match.hasMatch()) return std::nullopt;
    QString base = match.captured(1);
    base[10] = QLatin1Char('T');
    const QString fraction = match.captured(2);
    if (!fraction.isEmpty()) base += QLatin1Char('.') + fraction.left(3).leftJustified(3, QLatin1Char('0'));
    QString zone = match.captured(3);
    if (zone.isEmpty() || zone == QLatin1String("Z")) {
        zone = QStringLiteral("Z");
    } else if (zone.size() == 3) {
        zone += QStringLiteral(":00");
    } else if (zone.size() == 5) {
        zone.insert(3, QLatin1Char(':'));
    }
    const QDateTime parsed = QDateTime::fromString(base + zone, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return parsed.toUTC();
}

std::optional<QDateTime> UtcTimeText::parse(const QJsonValue& value) {
    if (!value.isString()) return std::nullopt;
    return parse(value.toString());
}

QJsonValue UtcTimeText::json(const std::optional<QDateTime>& time) {
    if (!time || !time->isValid()) return QJsonValue(QJsonValue::Null);
    return format(*time);
}

}  // namespace quillora
