/*
 * Converts a stored variant to a field type by trying the matching alternative first and then
 * those it can be derived from. Booleans and date-times go through the qint64 reading, so a change
 * there alters them too.
 */
#include "core/database/sql_value.h"

namespace quillora {

template <>
QString fromSql<QString>(const SqlValue& value) {
    if (const auto* s = std::get_if<QString>(&value)) return *s;
    if (const auto* i = std::get_if<qint64>(&value)) return QString::number(*i);
    // Default formatting keeps six significant digits, so 1234567.0 reads as 1.23457e+06.
    if (const auto* d = std::get_if<double>(&value)) return QString::number(*d);
    if (const auto* b = std::get_if<QByteArray>(&value)) return QString::fromUtf8(*b);
    return {};
}

template <>
qint64 fromSql<qint64>(const SqlValue& value) {
    if (const auto* i = std::get_if<qint64>(&value)) return *i;
    // The cast drops the fraction, so 2.9 gives 2.
    if (const auto* d = std::get_if<double>(&value)) return qint64(*d);
    if (const auto* s = std::get_if<QString>(&value)) return s->toLongLong();
    return 0;
}

template <>
bool fromSql<bool>(const SqlValue& value) {
    return fromSql<qint64>(value) != 0;
}

template <>
QDateTime fromSql<QDateTime>(const SqlValue& value) {
    return QDateTime::fromSecsSinceEpoch(fromSql<qint64>(value));
}

template <>
double fromSql<double>(const SqlValue& value) {
    if (const auto* d = std::get_if<double>(&value)) return *d;
    return double(fromSql<qint64>(value));
}

QString sqlValueText(const SqlValue& value) {
    // NULL is tested first because the QString conversion would turn it into an empty string.
    if (isNull(value)) return QStringLiteral("null");
    return fromSql<QString>(value);
}

}  // namespace quillora
