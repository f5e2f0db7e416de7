/*
 * Turns settings values of different types into one QString form, so that expected and actual
 * values compare and print alike. The overload is chosen by the argument's static type, and the
 * translator pair shows its flag through the bool one.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <ostream>

#include "core/services/settings/time_of_day.h"
#include "core/services/settings/translator_pair.h"
#include "core/services/transcription/transcription_provider.h"

namespace quillora::test {

// Settings values written as text, so one table can compare values of every type.
inline QString show(const QString& v) { return v; }
// Pass text as a QString: a bare string literal would pick this overload, because pointer to bool
// is a standard conversion.
inline QString show(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString show(int v) { return QString::number(v); }
inline QString show(const std::optional<QString>& v) { return v ? *v : QStringLiteral("<none>"); }
inline QString show(TranscriptionProvider v) { return transcriptionProviderName(v); }
inline QString show(const TimeOfDay& v) {
    // Both parts are padded to two digits, so 7 and 5 give "07:05".
    return QStringLiteral("%1:%2").arg(v.hour, 2, 10, QLatin1Char('0')).arg(v.minute, 2, 10, QLatin1Char('0'));
}
inline QString show(const TranslatorPair& v) { return v.langA + QLatin1Char('/') + v.langB + QLatin1Char('/') + show(v.autoDetect); }
inline QString show(const QList<QVariantMap>& agents) {
    QStringList items;
    for (const QVariantMap& a : agents)
        items << a.value(QStringLiteral("name")).toString() + QLatin1Char('=') + a.value(QStringLiteral("id")).toString();
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

}  // namespace quillora::test

// Kept in the global namespace, where QString lives, because GoogleTest finds PrintTo by
// argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
