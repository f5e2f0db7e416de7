#pragma once

#include <QString>
#include <optional>

namespace quillora {

// The call-info header a call note's transcript begins with: a line starting with the
// telephone receiver, closed by a rule of three box-drawing characters and a line end.
// It is kept above a re-transcribed call's new text.
class CallRecordingService {
public:
    static bool hasCallInfoHeader(const std::optional<QString>& text);
    // The header up to and including its closing rule and line end; nothing without one.
    static std::optional<QString> extractCallInfoHeader(const std::optional<QString>& text);
};

}  // namespace quillora
