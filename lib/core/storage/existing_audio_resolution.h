#pragma once

#include <QString>

namespace quillora {

enum class ExistingAudioStatus { found, missing, ambiguous, unavailable };

// "ExistingAudioStatus." and the value's name.
QString existingAudioStatusText(ExistingAudioStatus status);

// The outcome of looking up a note's audio file; `file` is set only when it was found.
struct ExistingAudioResolution {
    ExistingAudioStatus status = ExistingAudioStatus::missing;
    QString file;
};

}  // namespace quillora
