#pragma once

#include "core/services/transcription/transcription_provider.h"

#include <QString>

namespace quillora {

// One finished transcription as an engine answers it.
struct TranscriptionResult {
    QString text;
    QString language;  // as given to the engine, or as the provider reported it
    qint64 durationMs = 0;
    TranscriptionProvider provider = TranscriptionProvider::none;
    bool isFallback = false;  // a local result that stood in for a failed cloud engine

    // For logs: provider, the first 30 characters, language, duration and the fallback mark.
    QString toString() const;
};

}  // namespace quillora
