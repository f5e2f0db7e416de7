#pragma once

#include "core/services/files/save_file_dialog.h"

namespace quillora {

// The save-file dialog of Qt Widgets (the desktop's own where the platform theme has one).
class QtSaveFileDialog : public SaveFileDialog {
public:
    QCoro::Task<std::optional<QString>> askSavePath(QString folder, QString fileName) override;
};

}  // namespace quillora
