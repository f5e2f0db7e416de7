#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillora {

// UTF-8 decoding that refuses malformed bytes instead of replacing them.
class StrictUtf8 {
public:
    static std::optional<QString> decode(const QByteArray& bytes);
};

}  // namespace quillora
