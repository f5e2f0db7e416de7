#include "core/services/llm/due_date_parser.h"

#include <QRegularExpression>

#include "core/utils/logger.h"

namespace quillora {

namespace {

QDateTime midnight(const QDate& date) { return QDateTime(date, QTime(0, 0)); }

}  // namespace

QDate DueDateParser::rolledDate(int year, int month, int day) {
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

std::optional<QDateTime> DueDateParser::parse(const QString& text, const QDate& today) {
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("today") || t == QLatin1String("dnes") || t == QLatin1String("dneska")) return midnight(today);
    if (t == QLatin1String("tomorrow") || t == QStringLiteral("zajtra") || t == QStringLiteral("zítra"))
        return midnight(today.addDays(1));
    if (t.contains(QLatin1String("next week")) || t.contains(QStringLiteral("budúci týždeň")) ||
        t.contains(QStringLiteral("příští týden")))
        return midnight(today.addDays(7));
    if (t.contains(QLatin1String("next month")) || t.contains(QStringLiteral("budúci mesiac")) ||
        t.contains(QStringLiteral("příští měsíc")))
        return midnight(rolledDate(today.year(), today.month() + 1, today.day()));
    static const QRegularExpression iso(QStringLiteral("(\\d{4})-(\\d{2})-(\\d{2})"));
    if (const auto m = iso.match(t); m.hasMatch())
        return midnight(rolledDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()));
    static const QRegularExpression dotted(QStringLiteral("(\\d{1,2})[./](\\d{1,2})[./](\\d{4})"));
    if (const auto m = dotted.match(t); m.hasMatch())
        return midnight(rolledDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()));
    Logger(QStringLiteral("QUEUE")).debug(QStringLiteral("Could not parse due date: ") + text);
    return std::nullopt;
}

}  // namespace quillora
