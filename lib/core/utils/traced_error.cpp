#include "core/utils/traced_error.h"

#include "core/utils/stack_trace.h"

namespace quillora {

TracedError::TracedError(const QString& message)
    : std::runtime_error(message.toStdString()), stackTrace_(StackTrace::current(1)) {}

}  // namespace quillora
