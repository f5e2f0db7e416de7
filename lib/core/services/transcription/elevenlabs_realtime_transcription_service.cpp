#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"

namespace quillora {

ElevenLabsRealtimeTranscriptionService::ElevenLabsRealtimeTranscriptionService(QObject* parent) : QObject(parent) {}

ElevenLabsRealtimeTranscriptionService::~ElevenLabsRealtimeTranscriptionService() = default;

ElevenLabsRealtimeTranscriptionService& ElevenLabsRealtimeTranscriptionService::instance() {
    // Never destroyed: it must outlive every service that may still claim from it at exit.
    static auto* service = new ElevenLabsRealtimeTranscriptionService();
    return *service;
}

std::optional<ElevenLabsRealtimeResult> ElevenLabsRealtimeTranscriptionService::claimResult(const QString& audioPath) {
    const auto it = _results.find(audioPath);
    if (it == _results.end()) return std::nullopt;
    ElevenLabsRealtimeResult result = it.value();
    _results.erase(it);
    return result;
}

void ElevenLabsRealtimeTranscriptionService::storeResult(const QString& audioPath, const ElevenLabsRealtimeResult& result) {
    _results.insert(audioPath, result);
}

}  // namespace quillora
