/*
 * Stores the message together with its prefixed UTF-8 form, so what() points into bytes the
 * exception owns.
 */
#include "core/services/llm/llm_reply_format_exception.h"

namespace quillora {

// message_ must stay declared before what_: members are initialized in declaration order, and
// toString() reads message_.
LLMReplyFormatException::LLMReplyFormatException(QString message)
    : message_(std::move(message)), what_(toString().toUtf8()) {}

QString LLMReplyFormatException::toString() const { return QStringLiteral("FormatException: ") + message_; }

}  // namespace quillora
