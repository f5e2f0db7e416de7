#pragma once

#include <QString>

namespace quillora {

// The speech engines. `none` is never chosen; it stands for "not decided yet".
enum class TtsProvider { none, system, openai, elevenlabs };

// "TtsProvider." and the value's name.
QString ttsProviderText(TtsProvider provider);

// The cloud provider's own name ("OpenAI", "ElevenLabs"); empty for the others.
QString ttsProviderName(TtsProvider provider);

// OpenAI and ElevenLabs synthesise in the cloud with the user's key.
inline bool isCloudTtsProvider(TtsProvider provider) {
    return provider == TtsProvider::openai || provider == TtsProvider::elevenlabs;
}

}  // namespace quillora
