#include "core/utils/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <QStringList>
#include <cstdlib>

namespace quillora {

namespace {

// backtrace_symbols gives "module(mangled+0x12) [0xaddr]"; the mangled part is demangled
// so that the trace reads like source names.
QString demangleFrame(const char* raw) {
    const QByteArray line(raw);
    const qsizetype open = line.indexOf('(');
    const qsizetype plus = line.indexOf('+', open);
    if (open < 0 || plus <= open + 1) return QString::fromLocal8Bit(line);
    const QByteArray mangled = line.mid(open + 1, plus - open - 1);
    return QString::fromLocal8Bit(line.left(open + 1)) + StackTrace::demangle(mangled.constData()) +
           QString::fromLocal8Bit(line.mid(plus));
}

}  // namespace

QString StackTrace::demangle(const char* name) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    const QString result = QString::fromLocal8Bit(status == 0 && demangled ? demangled : name);
    std::free(demangled);
    return result;
}

QString StackTrace::current(int skip) {
    constexpr int maxFrames = 64;
    void* frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    char** symbols = backtrace_symbols(frames, count);
    if (!symbols) return {};
    QStringList lines;
    // Frame 0 is this function itself.
    for (int i = 1 + skip; i < count; ++i)
        lines << QStringLiteral("#%1 %2").arg(i - 1 - skip).arg(demangleFrame(symbols[i]));
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace quillora
