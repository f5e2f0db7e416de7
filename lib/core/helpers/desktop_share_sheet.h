#pragma once

#include "core/helpers/share_sheet.h"

namespace quillora {

class SaveFileDialog;

// The Linux desktop has no common share sheet: a shared text goes to the clipboard as plain
// text, and each shared file is saved where the user chooses, through a save dialog that
// opens in the documents folder with the file's own name.
class DesktopShareSheet : public ShareSheet {
public:
    explicit DesktopShareSheet(SaveFileDialog& dialog) : dialog_(dialog) {}

    QCoro::Task<void> shareText(QString text, QString subject) override;
    // A cancelled dialog ends the sharing there: what was saved before it stays, nothing
    // else is written. Throws when a copy cannot be written; the chosen place then holds
    // no half-written file.
    QCoro::Task<QStringList> shareFiles(QStringList paths, QString subject) override;

private:
    SaveFileDialog& dialog_;
};

}  // namespace quillora
