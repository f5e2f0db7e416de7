/*
 * Opens the four FFmpeg libraries at run time and fills a table of function pointers from them.
 * `get` builds one process-wide table through `open(installed())` and gives the same result to
 * each caller, while `loadInBackground` makes that first `get` happen early on another thread. A
 * table is handed out only when every listed function was found.
 */
#include "core/media/ffmpeg_library.h"

#include <mutex>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace quillora {

namespace {

void* openFile(const std::string& file, std::string* why) {
#ifdef _WIN32
    void* handle = reinterpret_cast<void*>(LoadLibraryA(file.c_str()));
    if (!handle) *why = "cannot open " + file + " (error " + std::to_string(GetLastError()) + ")";
#else
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) *why = dlerror();
#endif
    return handle;
}

void* symbol(void* handle, const char* name) {
#ifdef _WIN32
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
#else
    return dlsym(handle, name);
#endif
}

// The major version is part of the name because the binary interface can change between majors:
// "avcodec" with 60 gives "libavcodec.so.60", or "avcodec-60.dll" on Windows.
std::string soname(const char* base, int major) {
#ifdef _WIN32
    return std::string(base) + "-" + std::to_string(major) + ".dll";
#else
    return "lib" + std::string(base) + ".so." + std::to_string(major);
#endif
}

}  // namespace

FfmpegLibrary::Files FfmpegLibrary::installed() {
    return {soname("avutil", LIBAVUTIL_VERSION_MAJOR), soname("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
            soname("avcodec", LIBAVCODEC_VERSION_MAJOR), soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

const FfmpegLibrary* FfmpegLibrary::open(const Files& files, std::string* error) {
    std::string why;
    // Each library is opened only if the one before it was, avutil first because the others depend
    // on it. So `why` holds the first failure, and a non-null `avformat` proves that all four are
    // open.
    void* avutil = openFile(files.avutil, &why);
    void* swresample = avutil ? openFile(files.swresample, &why) : nullptr;
    void* avcodec = swresample ? openFile(files.avcodec, &why) : nullptr;
    void* avformat = avcodec ? openFile(files.avformat, &why) : nullptr;
    if (!avformat) {
        if (error) *error = "FFmpeg could not be loaded: " + why;
        return nullptr;
    }
    // Never freed: codecs of a finished recording may still be torn down at exit.
    auto* library = new FfmpegLibrary;
    std::string missing;
// Takes each pointer's type from the FFmpeg headers and collects the absent names instead of
// stopping at the first, so one message lists them all.
#define QUILLORA_FFMPEG_RESOLVE(lib, name)                                   \
    library->name = reinterpret_cast<decltype(&::name)>(symbol(lib, #name)); \
    if (!library->name) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    QUILLORA_FFMPEG_FUNCTIONS(QUILLORA_FFMPEG_RESOLVE)
#undef QUILLORA_FFMPEG_RESOLVE
    if (!missing.empty()) {
        delete library;
        if (error) *error = "FFmpeg could not be loaded: its libraries lack " + missing;
        return nullptr;
    }
    // FFmpeg's own chatter (encoder statistics) would drown the application's lines.
    library->av_log_set_level(AV_LOG_ERROR);
    return library;
}

const FfmpegLibrary* FfmpegLibrary::get(std::string* error) {
    struct Loaded {
        const FfmpegLibrary* library = nullptr;
        std::string error;
    };
    // Opened once, by whichever thread needs it first; a failure is not retried, since
    // the libraries do not appear while the process runs.
    static const Loaded loaded = [] {
        Loaded result;
        result.library = open(installed(), &result.error);
        return result;
    }();
    if (!loaded.library && error) *error = loaded.error;
    return loaded.library;
}

void FfmpegLibrary::loadInBackground() {
    static std::once_flag started;
    // The static inside `get` makes a caller that arrives during this load wait for it instead of
    // opening the libraries a second time.
    std::call_once(started, [] { std::thread([] { get(); }).detach(); });
}

}  // namespace quillora
