#include "core/notes/models/argb_color.h"

#include <QDebug>

namespace quillora {

quint32 ArgbColor::parse(const QString& hexDigits, const QString& originalText, const QString& logTag) {
    bool ok = false;
    const QString text = QStringLiteral("FF") + hexDigits;
    const qulonglong value = text.toULongLong(&ok, 16);
    // Longer texts keep their low 32 bits: eight digits carry their own alpha.
    if (ok) return quint32(value & 0xFFFFFFFFull);
    qDebug().noquote() << QStringLiteral("[%1] Invalid color \"%2\", using default: not a hexadecimal colour")
                              .arg(logTag, originalText);
    return defaultColor;
}

}  // namespace quillora
