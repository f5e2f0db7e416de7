/*
 * Answers whether a Whisper model is ready by resolving its name, asking the bridge for the path
 * and looking at the file on disk.
 */
#include "core/services/transcription/whisper/whisper_model_presence.h"

#include <QFileInfo>

#include "core/services/transcription/whisper/whisper_bridge.h"
#include "core/services/transcription/whisper/whisper_model.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"

namespace quillora {

QCoro::Task<bool> WhisperModelPresence::check(WhisperBridge& bridge, QString modelName) {
    try {
        const QFileInfo file(bridge.getPath(WhisperModels::resolve(modelName)));
        co_return file.isFile() && file.size() > WhisperModels::kMinimumFileBytes;
    } catch (...) {
        // Still inside the handler, because std::current_exception() is null once the handler has
        // been left.
        Logger::print(QStringLiteral("[HOME] Chyba pri kontrole Whisper modelu: ") +
                      exceptionText(std::current_exception()));
        co_return false;
    }
}

SettingsService::ModelCheck WhisperModelPresence::checker(WhisperBridge& bridge) {
    // The lambda holds just this pointer, so copies of it ask the same bridge.
    WhisperBridge* b = &bridge;
    return [b](QString modelName) { return check(*b, std::move(modelName)); };
}

}  // namespace quillora
