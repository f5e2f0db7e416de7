#include "core/services/sync/utc_time_text.h"

#include <QRegularExpression>

namespace quillora {

QString UtcTimeText::format(const QDateTime& time) { return format(time, 0); }

QString UtcTimeText::format(const QDateTime& time, int microsecondsPastMilli) {
    QString text = time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsecondsPastMilli > 0) text += QStringLiteral("%1").arg(microsecondsPastMilli % 1000, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

std::optional<QDateTime> UtcTimeText::parse(const QString& text) {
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
