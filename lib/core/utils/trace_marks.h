#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace quillora {

// Named moments on a hot path, printed with the monotonic clock so that a benchmark in
// another process can lay them beside its own clock: "[MARK] <microseconds> <name>".
// Silent unless QUILLORA_TRACE_MARKS is set in the environment; then a mark costs one
// short write to standard output. Safe from any thread. Header-only: the runner and the
// application library both mark.
class TraceMarks {
public:
    static constexpr const char* environmentVariable = "QUILLORA_TRACE_MARKS";

    static bool enabled() {
        static const bool on = std::getenv(environmentVariable) != nullptr;
        return on;
    }

    static void mark(const char* name) {
        if (!enabled()) return;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const long long micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
        std::fprintf(stdout, "[MARK] %lld %s\n", micros, name);
        std::fflush(stdout);
    }
};

}  // namespace quillora
