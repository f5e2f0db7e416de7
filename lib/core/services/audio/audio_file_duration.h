#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// How long the recording in a file lasts. A WAV file says so in its header; any other
// format is probed with FFmpeg, which reads the container's own figure without decoding
// it. Nothing when the file cannot be read or says no length.
class AudioFileDuration {
public:
    static QCoro::Task<std::optional<std::chrono::milliseconds>> read(QString path);
    // From the header alone; nothing for a file that is no RIFF/WAVE with its chunks.
    static std::optional<std::chrono::milliseconds> ofWav(const QString& path);
};

}  // namespace quillora
