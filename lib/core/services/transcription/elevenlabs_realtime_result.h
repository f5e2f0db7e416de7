#pragma once

#include <QString>

namespace quillora {

// The final transcript of one realtime dictation, kept until its queued job claims it.
struct ElevenLabsRealtimeResult {
    QString text;      // trimmed
    QString language;  // the session's language code as sent; "auto" when none
    qint64 durationMs = 0;
};

}  // namespace quillora
