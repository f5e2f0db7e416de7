#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quillora {

// Standard Base64 (RFC 4648, "+" and "/", "=" padding), decoded strictly: a text that
// is not the canonical encoding of some bytes (bad characters, missing or extra padding,
// stray bits, white space) is refused instead of being repaired.
class StrictBase64 {
public:
    static QString encode(const QByteArray& bytes);
    static std::optional<QByteArray> decode(const QString& text);
};

}  // namespace quillora
