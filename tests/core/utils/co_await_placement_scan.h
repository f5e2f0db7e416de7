#pragma once

#include <QString>
#include <QStringList>

namespace quillora::test {

// Finds a `co_await` that g++ 12 may miscompile: one in the condition of an `if`, `while`,
// `for` or `switch`, or an operand (however deep in calls and parentheses) of `&&`, `||`,
// `!`, `?:` or a comparison. A wait in a call's argument counts where that call is such an
// operand; a wait whose value goes to a named local first does not.
class CoAwaitPlacementScan {
public:
    // "path:line: why" for each such `co_await` of the C++ `source`; `path` is as given.
    static QStringList findings(const QString& path, const QString& source);
};

}  // namespace quillora::test
