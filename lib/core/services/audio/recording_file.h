#pragma once

#include <QString>
#include <optional>

namespace quillora {

// What a finished recording's file is worth: whether it holds any audio, and its removal
// when the recording is thrown away, so that nothing of it is found and finished later.
class RecordingFile {
public:
    // A file of this size or less holds no audio (a bare WAV header).
    static constexpr qint64 emptyBytes = 44;

    static bool holdsAudio(const std::optional<QString>& path);
    // Removes the file and the raw capture a streamed recording may have left beside it;
    // false when a file stays.
    static bool discard(const QString& path);
};

}  // namespace quillora
