#pragma once

#include "core/helpers/file_picker.h"

namespace quillora {

// The open-file dialog of Qt Widgets, opened in the documents folder; only the path is
// read, never the contents.
class QtFilePicker : public FilePicker {
public:
    QCoro::Task<std::optional<QString>> pickFile(QStringList extensions) override;
};

}  // namespace quillora
