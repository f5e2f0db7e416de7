#include "core/utils/string_formatter_util.h"

namespace quillora {

QString StringFormatterUtil::formatBytes(qint64 bytes) {
    constexpr qint64 kib = 1024;
    constexpr qint64 mib = kib * 1024;
    constexpr qint64 gib = mib * 1024;
    if (bytes < kib) return QString::number(bytes) + QStringLiteral(" B");
    const auto scaled = [bytes](qint64 unit, const char* name) {
        return QString::number(static_cast<double>(bytes) / static_cast<double>(unit), 'f', 1) +
               QLatin1Char(' ') + QLatin1String(name);
    };
    if (bytes < mib) return scaled(kib, "KB");
    if (bytes < gib) return scaled(mib, "MB");
    return scaled(gib, "GB");
}

}  // namespace quillora
