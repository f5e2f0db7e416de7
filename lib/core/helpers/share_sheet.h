#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace quillora {

// The system's share sheet: hands a text or files to another program.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // On this desktop a shared text lands on the clipboard: whoever shares one says it was copied.
    virtual QCoro::Task<void> shareText(QString text, QString subject) = 0;
    // The places the files were saved to, for the caller to name; empty when they went to
    // another program or the user cancelled, and nothing is to be said.
    virtual QCoro::Task<QStringList> shareFiles(QStringList paths, QString subject) = 0;
};

}  // namespace quillora
