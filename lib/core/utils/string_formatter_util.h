#pragma once

#include <QString>

namespace quillora {

class StringFormatterUtil {
public:
    // "512 B", "1.5 KB", "3.0 MB", "1.2 GB": binary units, one decimal from KB on.
    static QString formatBytes(qint64 bytes);
};

}  // namespace quillora
