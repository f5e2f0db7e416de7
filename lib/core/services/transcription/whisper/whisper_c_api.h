#pragma once

// The few entry points of the whisper.cpp shared library that the local engine calls,
// declared here because the library is opened at run time and ships no header with us.
// The parameter blocks cross the boundary by value; we keep them as opaque storage
// larger than the library's own structs and touch only the two fields we set, at the
// offsets of the library's 1.7 series on 64-bit targets. By-value blocks of this size
// travel in memory on both x86-64 calling conventions, so extra trailing bytes are
// never read by the library.

#include <cstddef>
#include <cstring>

extern "C" {
struct whisper_context;
}

namespace quillora::whisper_abi {

struct ContextParams {
    alignas(8) unsigned char bytes[512];
};

struct FullParams {
    alignas(8) unsigned char bytes[2048];
};

// Greedy decoding, the strategy the default full parameters are asked for.
constexpr int kSamplingGreedy = 0;
constexpr std::size_t kTranslateOffset = 20;  // bool
constexpr std::size_t kLanguageOffset = 96;   // const char*

inline void setTranslate(FullParams& params, bool translate) {
    params.bytes[kTranslateOffset] = translate ? 1 : 0;
}
inline bool translate(const FullParams& params) { return params.bytes[kTranslateOffset] != 0; }
inline void setLanguage(FullParams& params, const char* language) {
    std::memcpy(params.bytes + kLanguageOffset, &language, sizeof language);
}
inline const char* language(const FullParams& params) {
    const char* value = nullptr;
    std::memcpy(&value, params.bytes + kLanguageOffset, sizeof value);
    return value;
}

using ContextDefaultParamsFn = ContextParams (*)();
using FullDefaultParamsFn = FullParams (*)(int strategy);
using InitFromFileWithParamsFn = whisper_context* (*)(const char* modelPath, ContextParams params);
using FullParallelFn = int (*)(whisper_context* ctx, FullParams params, const float* samples, int sampleCount,
                               int processors);
using FullNSegmentsFn = int (*)(whisper_context* ctx);
using FullGetSegmentTextFn = const char* (*)(whisper_context* ctx, int segment);
using FreeFn = void (*)(whisper_context* ctx);

}  // namespace quillora::whisper_abi
