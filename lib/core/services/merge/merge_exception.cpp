#include "core/services/merge/merge_exception.h"

namespace quillora {

MergeException::MergeException(QString message, Cause cause)
    : message_(std::move(message)), cause_(cause), what_(toString().toUtf8()) {}

QString MergeException::toString() const { return QStringLiteral("MergeException: ") + message_; }

}  // namespace quillora
