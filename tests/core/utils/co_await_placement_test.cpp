// g++ 12 miscompiles a `co_await` inside a condition or a short-circuit operand (the frame
// resumes with a garbage handle), so every wait stores its value in a local first.
#include <gtest/gtest.h>

#include "co_await_placement_scan.h"
#include "support/library_source_scan.h"

namespace quillora::test {
namespace {

// Holds the whole library to the rule: each finding is a path, line and reason, and one is enough
// to fail the test.
TEST(CoAwaitPlacement, NoneLeftInTheLibrary) {
    const auto [findings, files] = LibrarySourceScan::run({"*.cpp", "*.h"}, &CoAwaitPlacementScan::findings);
    // A scan that reads no files would also have no findings, so the file count is checked first
    // to keep an empty run from passing.
    EXPECT_GT(files, 500) << "the sources were not found under " << LibrarySourceScan::root().toStdString();
    EXPECT_TRUE(findings.isEmpty()) << findings.size() << " waits to move into a statement of their own:\n"
                                    << findings.join('\n').toStdString();
}

// The scanner on small sources: which wait is in a condition or an operand and which is not.
TEST(CoAwaitPlacementScan, TellsConditionsAndOperandsFromStatements) {
    struct Case {
        const char* source;
        QStringList found;
    };
    // In !x && !(co_await deciding) the reason is the !, as the leftmost operator on the level
    // wins. A wait is reported once with its first reason, but two waits in one statement give two
    // findings. Some rows with nothing to find do hold an operator or a condition that must not
    // count: f(a && b, !c) keeps its operators in nested brackets, auto&& lacks the space before
    // it, and the brace of a lambda stops the climb before the outer call.
    const Case cases[] = {
        {"if (co_await ready()) go();", {"a.cpp:1: co_await in the condition of `if`"}},
        {"if (!co_await ready()) co_return;", {"a.cpp:1: co_await an operand of `!`"}},
        {"while (co_await more()) step();", {"a.cpp:1: co_await in the condition of `while`"}},
        {"switch (co_await kind()) {}", {"a.cpp:1: co_await in the condition of `switch`"}},
        {"for (const auto& n : co_await notes()) use(n);", {"a.cpp:1: co_await in the condition of `for`"}},
        {"if (const auto row = co_await find(id)) use(*row);", {"a.cpp:1: co_await in the condition of `if`"}},
        {"const bool ok = a && co_await b();", {"a.cpp:1: co_await an operand of `&&`"}},
        {"const bool ok = co_await b() || a;", {"a.cpp:1: co_await an operand of `||`"}},
        {"const bool q = !x && !(co_await deciding);", {"a.cpp:1: co_await an operand of `!`"}},
        {"const int n = p ? co_await count(p->id) : 0;", {"a.cpp:1: co_await an operand of `?`"}},
        {"co_return co_await unlock(c) == Unlock::opened;", {"a.cpp:1: co_await an operand of `==`"}},
        {"co_return !(co_await devices()).isEmpty();", {"a.cpp:1: co_await an operand of `!`"}},
        {"if (use(co_await f(), 2)) go();", {"a.cpp:1: co_await in the condition of `if`"}},
        {"if (s &&\n    co_await read(k) == v) {}", {"a.cpp:2: co_await an operand of `&&`"}},
        {"ok = co_await a() && co_await b();",
         {"a.cpp:1: co_await an operand of `&&`", "a.cpp:1: co_await an operand of `&&`"}},
        // Waits whose value goes to a local, a return or a call first.
        {"const auto x = co_await f();", {}},
        {"co_return co_await f();", {}},
        {"co_await f(a && b, !c);", {}},
        {"co_return (co_await f()).has_value();", {}},
        {"report.pushed = countOf(co_await r1);", {}},
        {"std::unique_ptr<QNetworkReply> reply(co_await sent);", {}},
        {"auto&& r = co_await f(x < y);", {}},
        {"bool ok = a; if (ok) ok = co_await b();", {}},
        {"if (!ok) { ok = co_await b(); }", {}},
        {"if (x) run([&]() -> QCoro::Task<> { co_await f(); });", {}},
        {"out << co_await f();", {}},
        {"// if (co_await f())\nlog(\"a && co_await b\");", {}},
        {"const char* t = R\"(!co_await x)\";", {}},
        {"co_await_helper && x;", {}},
    };
    // Joining compares count and order too, and an empty expected list becomes an empty string;
    // the source is printed to name the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(CoAwaitPlacementScan::findings("a.cpp", QString::fromUtf8(c.source)).join('\n').toStdString(),
                  c.found.join('\n').toStdString())
            << c.source;
}

}  // namespace
}  // namespace quillora::test
