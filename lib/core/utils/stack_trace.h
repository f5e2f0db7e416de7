#pragma once

#include <QString>

namespace quillora {

// The calling thread's stack as text, one frame a line, for crash logs and reports.
class StackTrace {
public:
    // Frames of the caller and above; `skip` drops that many more of the innermost frames.
    static QString current(int skip = 0);
    // A C++ symbol or type name as written in source; the raw name when it does not demangle.
    static QString demangle(const char* name);
};

}  // namespace quillora
