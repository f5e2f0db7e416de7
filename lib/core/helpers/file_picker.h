#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// The system's open-file dialog for one file.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // One file with one of `extensions` (without dots; none: any file); nothing when
    // cancelled. May throw when no dialog can be shown.
    virtual QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) = 0;
};

}  // namespace quillora
