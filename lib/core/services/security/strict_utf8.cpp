/*
 * Decodes statelessly, so a sequence cut off at the end counts as an error and gives none.
 */
#include "core/services/security/strict_utf8.h"

#include <QStringDecoder>

namespace quillora {

std::optional<QString> StrictUtf8::decode(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

}  // namespace quillora
