/*
 * Maps each speech provider to fixed text, once for its enum name and once for its brand name.
 */
#include "core/services/tts/tts_provider.h"

namespace quillora {

QString ttsProviderText(TtsProvider provider) {
    switch (provider) {
    case TtsProvider::none: return QStringLiteral("TtsProvider.none");
    case TtsProvider::system: return QStringLiteral("TtsProvider.system");
    case TtsProvider::openai: return QStringLiteral("TtsProvider.openai");
    case TtsProvider::elevenlabs: return QStringLiteral("TtsProvider.elevenlabs");
    }
    // Reached only by a number cast to the enum that matches none of its values.
    return {};
}

QString ttsProviderName(TtsProvider provider) {
    switch (provider) {
    case TtsProvider::openai: return QStringLiteral("OpenAI");
    case TtsProvider::elevenlabs: return QStringLiteral("ElevenLabs");
    case TtsProvider::none:
    case TtsProvider::system: break;
    }
    // The system engine has no brand name, so messages get an empty one.
    return {};
}

}  // namespace quillora
