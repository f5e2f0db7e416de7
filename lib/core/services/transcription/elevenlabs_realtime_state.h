#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace quillora {

enum class ElevenLabsRealtimeStatus { idle, connecting, streaming, finalizing, completed, failed };

// What the live panel shows of a realtime dictation.
struct ElevenLabsRealtimeState {
    ElevenLabsRealtimeStatus status = ElevenLabsRealtimeStatus::idle;
    QString transcript;
    std::optional<QString> error;

    bool operator==(const ElevenLabsRealtimeState&) const = default;
};

}  // namespace quillora

Q_DECLARE_METATYPE(quillora::ElevenLabsRealtimeState)
