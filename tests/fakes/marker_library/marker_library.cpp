// A shared library that leaves a mark as it is loaded: its constructor writes the file
// named by QUILLORA_MARKER_FILE, before any of its symbols could be looked at. Tests show
// with it that a library named by an untrusted store is never opened.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void leaveMark() {
    const char* path = std::getenv("QUILLORA_MARKER_FILE");
    if (!path || !*path) return;
    if (std::FILE* file = std::fopen(path, "w")) {
        std::fputs("loaded\n", file);
        std::fclose(file);
    }
}

}  // namespace
