#pragma once

#include "core/services/audio/audio_file_picker.h"

namespace quillora {

// The open-file dialog of Qt Widgets; only the paths are read, never the contents.
class QtAudioFilePicker : public AudioFilePicker {
public:
    QCoro::Task<std::optional<QStringList>> pickFiles(QStringList extensions) override;
};

}  // namespace quillora
