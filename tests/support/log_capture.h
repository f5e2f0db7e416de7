#pragma once

#include <QStringList>

namespace quillora::test {

// Captures the log lines printed while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList lines;
    int count(const QString& part) const;
};

}  // namespace quillora::test
