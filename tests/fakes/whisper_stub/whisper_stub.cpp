// A stand-in for the whisper.cpp shared library with the same entry points, compiled
// against the same header: it answers scripted segments and failures the real library
// cannot be made to give, and records what the application handed it. Further copies are
// built without `whisper_free` (a library that lacks a function), reporting another
// release, or without `whisper_version` (a release before it existed).

#include "core/services/transcription/whisper/whisper_c_api.h"

#include <atomic>
#include <iterator>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

using namespace quillora::whisper_abi;

extern "C" {
// The handle the application holds from init until whisper_free. Runs and results are not kept
// here but in the shared state(), whichever context is passed.
struct whisper_context {
    std::string modelPath;
};
}

namespace {

// Values the defaults carry so the stub can tell they reached the run untouched.
constexpr int kContextMarker = 0xC7;
// A caller that sets its own thread count makes whisper_stub_defaults_intact() report 0.
constexpr int kFullMarker = 0x05;
// The index is the language id, so "sk" is 2; both language lookups below depend on this order.
const char* const kLanguages[] = {"en", "de", "sk", "fr"};

// One record for the whole library: the answers a test has scripted and the arguments last
// received. Every access holds `mutex`. The -1 values mean that no run has happened since loading
// or the last reset.
struct State {
    std::mutex mutex;
    std::vector<std::string> segments{"stub text"};
    int fullResult = 0;
    bool initFails = false;
    std::string lastModelPath;
    std::string lastLanguage;
    bool languageWasNull = false;
    int lastTranslate = -1;
    int lastSampleCount = -1;
    int lastProcessors = -1;
    std::vector<float> lastSamples;
    bool contextDefaultsIntact = false;
    bool fullDefaultsIntact = false;
    int runs = 0;
};

// Built on first use, so no entry point depends on the order of static initialisation.
State& state() {
    static State s;
    return s;
}

// Atomic because whisper_free changes it without taking the mutex. A reset leaves it alone, since
// contexts may still be alive.
std::atomic<int> g_liveContexts{0};

}  // namespace

// C linkage keeps the names unmangled for lookup by name, and default visibility exports them even
// in a build that hides symbols.
#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef WHISPER_STUB_WITHOUT_VERSION
STUB_EXPORT const char* whisper_version(void) {
#ifdef WHISPER_STUB_VERSION
    return WHISPER_STUB_VERSION;
#else
    return kBoundVersion;
#endif
}
#endif

STUB_EXPORT ContextParams whisper_context_default_params(void) {
    ContextParams params{};
    // Checked again at init, to show whether the application passed the struct on with this field
    // unchanged.
    params.gpu_device = kContextMarker;
    return params;
}

STUB_EXPORT FullParams whisper_full_default_params(enum whisper_sampling_strategy strategy) {
    FullParams params{};
    params.strategy = strategy;
    params.n_threads = kFullMarker;
    params.translate = true;  // the app must turn it off
    params.language = "en";
    return params;
}

STUB_EXPORT whisper_context* whisper_init_from_file_with_params(const char* modelPath, ContextParams params) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Recorded before the scripted failure, so a test can inspect a refused init as well.
    s.lastModelPath = modelPath ? modelPath : "";
    s.contextDefaultsIntact = params.gpu_device == kContextMarker;
    if (s.initFails) return nullptr;
    ++g_liveContexts;
    return new whisper_context{s.lastModelPath};
}

// Records its arguments and transcribes nothing: the result and the segments are those scripted,
// whatever the audio. A run scripted to fail is recorded and counted too.
STUB_EXPORT int whisper_full_parallel(whisper_context* ctx, FullParams params, const float* samples, int sampleCount,
                                      int processors) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    ++s.runs;
    const char* lang = params.language;
    s.languageWasNull = lang == nullptr;
    s.lastLanguage = lang ? lang : "";
    s.lastTranslate = params.translate ? 1 : 0;
    s.lastSampleCount = sampleCount;
    s.lastProcessors = processors;
    // Copied, so tests can read samples after the caller's buffer is gone. `samples` must hold
    // `sampleCount` floats.
    s.lastSamples.assign(samples, samples + sampleCount);
    // Needs all three: the untouched thread count, the greedy strategy and a context that is not
    // null.
    s.fullDefaultsIntact = params.n_threads == kFullMarker && params.strategy == WHISPER_SAMPLING_GREEDY && ctx != nullptr;
    return s.fullResult;
}

STUB_EXPORT int whisper_full_n_segments(whisper_context*) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.segments.size());
}

STUB_EXPORT const char* whisper_full_get_segment_text(whisper_context*, int segment) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (segment < 0 || segment >= static_cast<int>(s.segments.size())) return nullptr;
    // Points into the shared state, so it stays valid only until the segments are replaced or
    // reset; the lock ends with this call.
    return s.segments[static_cast<std::size_t>(segment)].c_str();
}

// The language of the last run: the one asked for, or the first one for detection.
STUB_EXPORT int whisper_full_lang_id(whisper_context*) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    for (int i = 0; i < static_cast<int>(std::size(kLanguages)); ++i)
        if (s.lastLanguage == kLanguages[i]) return i;
    // Reached for a null language, stored as empty, and for a code outside the table; both report
    // "en".
    return 0;
}

STUB_EXPORT const char* whisper_lang_str(int id) {
    if (id < 0 || id >= static_cast<int>(std::size(kLanguages))) return nullptr;
    return kLanguages[id];
}

#ifndef WHISPER_STUB_WITHOUT_FREE
STUB_EXPORT void whisper_free(whisper_context* ctx) {
    // Null is accepted and leaves the live count unchanged.
    if (!ctx) return;
    --g_liveContexts;
    delete ctx;
}
#endif

// Scripting and inspection, reached by the tests through the same loaded library.

STUB_EXPORT void whisper_stub_reset() {
    // Restores the initial script and forgets past calls. Segment text pointers handed out earlier
    // become invalid.
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.segments = {"stub text"};
    s.fullResult = 0;
    s.initFails = false;
    s.lastModelPath.clear();
    s.lastLanguage.clear();
    s.languageWasNull = false;
    s.lastTranslate = -1;
    s.lastSampleCount = -1;
    s.lastProcessors = -1;
    s.lastSamples.clear();
    s.contextDefaultsIntact = false;
    s.fullDefaultsIntact = false;
    s.runs = 0;
}

STUB_EXPORT void whisper_stub_set_segments(const char* const* texts, int count) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Copies the strings, so the caller's array may go afterwards. A count of 0 scripts a run
    // without segments.
    s.segments.assign(texts, texts + count);
}

STUB_EXPORT void whisper_stub_set_full_result(int result) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.fullResult = result;
}

STUB_EXPORT void whisper_stub_set_init_fails(int fails) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Applies to later inits only; contexts already created can still run.
    s.initFails = fails != 0;
}

// Returns to its earlier value once every context created since has been freed, which lets a test
// detect a leak.
STUB_EXPORT int whisper_stub_live_contexts() { return g_liveContexts.load(); }

STUB_EXPORT int whisper_stub_runs() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.runs;
}

// Copies the recorded text into `buffer` (at most `size` bytes with the terminator).
STUB_EXPORT void whisper_stub_last_language(char* buffer, int size) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Tells a null language from an empty one, as both are stored as an empty string.
    const std::string value = s.languageWasNull ? "<null>" : s.lastLanguage;
    // Longer text is cut to fit: with size 3, "auto" arrives as "au" and the terminator.
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", value.c_str());
}

STUB_EXPORT void whisper_stub_last_model_path(char* buffer, int size) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", s.lastModelPath.c_str());
}

STUB_EXPORT int whisper_stub_last_translate() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // 1 or 0 for the last run's flag. As the defaults turn translation on, 0 shows that the
    // application cleared it.
    return s.lastTranslate;
}

STUB_EXPORT int whisper_stub_last_processors() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastProcessors;
}

STUB_EXPORT int whisper_stub_last_sample_count() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.lastSampleCount;
}

STUB_EXPORT float whisper_stub_last_sample(int index) {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Lies far outside the -1 to 1 range of normalised audio, so a bad index stands out from a
    // real sample.
    if (index < 0 || index >= static_cast<int>(s.lastSamples.size())) return -99.0f;
    return s.lastSamples[static_cast<std::size_t>(index)];
}

STUB_EXPORT int whisper_stub_defaults_intact() {
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Joins the latest init with the latest run, so after a reset it stays 0 until both have
    // happened again.
    return s.contextDefaultsIntact && s.fullDefaultsIntact ? 1 : 0;
}
