#pragma once

#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// The system's open-file dialog for audio files.
class AudioFilePicker {
public:
    virtual ~AudioFilePicker() = default;
    // Several files with one of `extensions` (without dots); nothing when cancelled.
    // May throw when no dialog can be shown.
    virtual QCoro::Task<std::optional<QStringList>> pickFiles(QStringList extensions) = 0;
};

}  // namespace quillora
