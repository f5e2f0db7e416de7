#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace quillora {

// The system's share sheet: hands a text or files to another program.
class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    virtual QCoro::Task<void> shareText(QString text, QString subject) = 0;
    virtual QCoro::Task<void> shareFiles(QStringList paths, QString subject) = 0;
};

}  // namespace quillora
