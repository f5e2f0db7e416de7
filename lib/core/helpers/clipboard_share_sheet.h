#pragma once

#include "core/helpers/share_sheet.h"

namespace quillora {

// The Linux desktop has no common share sheet: a shared text goes to the clipboard as
// plain text, shared files as file URLs (pasted into a file manager or a mail they
// become the files themselves).
class ClipboardShareSheet : public ShareSheet {
public:
    QCoro::Task<void> shareText(QString text, QString subject) override;
    QCoro::Task<void> shareFiles(QStringList paths, QString subject) override;
};

}  // namespace quillora
