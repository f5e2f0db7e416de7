#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quillora {

// The system's save-file dialog: where the user wants a file to go.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    // Opens in `folder` with `fileName` proposed; the chosen path, or nothing when the user
    // cancelled. The dialog itself asks before an existing file is replaced. May throw when
    // no dialog can be shown.
    virtual QCoro::Task<std::optional<QString>> askSavePath(QString folder, QString fileName) = 0;
};

}  // namespace quillora
