#pragma once

#include <QMap>
#include <QString>
#include <string>

namespace quillora::test {

// Settings rows as "key=value" lines in key order, so that a failed comparison reads.
inline std::string settingsRowsText(const QMap<QString, QString>& rows) {
    QString text;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) text += it.key() + QLatin1Char('=') + it.value() + QLatin1Char('\n');
    return text.toStdString();
}

}  // namespace quillora::test
