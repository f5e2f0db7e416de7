#include "core/services/merge/merge_exception.h"

namespace quillora {

MergeException::MergeException(QString message) : message_(std::move(message)), what_(toString().toUtf8()) {}

QString MergeException::toString() const { return QStringLiteral("MergeException: ") + message_; }

}  // namespace quillora
