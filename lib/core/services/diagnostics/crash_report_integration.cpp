/*
 * Names an integration by its concrete class, since typeid on a polymorphic object yields the
 * derived type.
 */
#include "core/services/diagnostics/crash_report_integration.h"

#include <typeinfo>

#include "core/utils/stack_trace.h"

namespace quillora {

QString CrashReportIntegration::typeName() const { return StackTrace::demangle(typeid(*this).name()); }

}  // namespace quillora
