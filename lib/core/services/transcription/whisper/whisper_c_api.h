#pragma once

// The entry points of the whisper.cpp shared library that the local engine calls. The
// library is opened at run time, but its parameter blocks cross the boundary by value, so
// their layout must be the library's own: the types come from the header of the pinned
// whisper.cpp source the build ships, and the loader refuses a library of another release
// (WhisperLibrary), whose fields may sit elsewhere.

#include <whisper.h>

namespace quillora::whisper_abi {

using ContextParams = whisper_context_params;
using FullParams = whisper_full_params;

// The release whose header this build is compiled against.
inline constexpr const char* kBoundVersion = QUILLORA_WHISPER_CPP_VERSION;

using VersionFn = decltype(&::whisper_version);
using ContextDefaultParamsFn = decltype(&::whisper_context_default_params);
using FullDefaultParamsFn = decltype(&::whisper_full_default_params);
using InitFromFileWithParamsFn = decltype(&::whisper_init_from_file_with_params);
using FullParallelFn = decltype(&::whisper_full_parallel);
using FullNSegmentsFn = decltype(&::whisper_full_n_segments);
using FullGetSegmentTextFn = decltype(&::whisper_full_get_segment_text);
using FullLangIdFn = decltype(&::whisper_full_lang_id);
using LangStrFn = decltype(&::whisper_lang_str);
using FreeFn = decltype(&::whisper_free);
using LogSetFn = decltype(&::whisper_log_set);

}  // namespace quillora::whisper_abi
