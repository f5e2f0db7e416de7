/*
 * Encodes bytes as Base64 text and decodes only what encoding would produce.
 */
#include "core/services/security/strict_base64.h"

namespace quillora {

QString StrictBase64::encode(const QByteArray& bytes) { return QString::fromLatin1(bytes.toBase64()); }

// Non-ASCII is refused before toLatin1, which could alter it. Re-encoding then exposes spare bits:
// "QR==" decodes to the byte 0x41, whose encoding is "QQ==", so it is refused.
std::optional<QByteArray> StrictBase64::decode(const QString& text) {
    if (text.size() % 4 != 0) return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() > 0x7f) return std::nullopt;
    }
    const QByteArray ascii = text.toLatin1();
    auto result = QByteArray::fromBase64Encoding(ascii, QByteArray::Base64Encoding |
                                                            QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    // Only the canonical form round-trips; this catches stray padding and trailing bits.
    if (result.decoded.toBase64() != ascii) return std::nullopt;
    return std::move(result.decoded);
}

}  // namespace quillora
