#include "core/services/export/archive_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace quillora {

QString ArchiveDateTime::format(const QDateTime& time) {
    // Our clock has millisecond precision, so the microsecond digits are always zero
    // and never written.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> ArchiveDateTime::parse(const QString& text) {
    // Qt reads at most milliseconds: cut longer fractions (microseconds) to three digits.
    static const QRegularExpression fraction(QStringLiteral("^(.*T\\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\d+(.*)$"));
    QString input = text.trimmed();
    const auto m = fraction.match(input);
    if (m.hasMatch()) input = m.captured(1) + m.captured(2);
    // A blank may stand for the "T".
    static const QRegularExpression blank(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d) (\\d)"));
    input.replace(blank, QStringLiteral("\\1T\\2"));
    QDateTime time = QDateTime::fromString(input, Qt::ISODateWithMs);
    if (!time.isValid()) return std::nullopt;
    return time.toLocalTime();
}

}  // namespace quillora
