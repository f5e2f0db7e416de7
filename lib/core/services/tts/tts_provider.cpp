#include "core/services/tts/tts_provider.h"

namespace quillora {

QString ttsProviderText(TtsProvider provider) {
    switch (provider) {
    case TtsProvider::none: return QStringLiteral("TtsProvider.none");
    case TtsProvider::system: return QStringLiteral("TtsProvider.system");
    case TtsProvider::openai: return QStringLiteral("TtsProvider.openai");
    case TtsProvider::elevenlabs: return QStringLiteral("TtsProvider.elevenlabs");
    }
    return {};
}

}  // namespace quillora
