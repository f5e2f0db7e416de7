#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A failure of the platform recorder. `code` is "Record" for a failed recording start.
class RecorderPlatformError : public std::runtime_error {
public:
    RecorderPlatformError(QString code, QString message, QString details = {})
        : std::runtime_error(message.toStdString()),
          code(std::move(code)),
          message(std::move(message)),
          details(std::move(details)) {}

    QString fullText() const { return QStringLiteral("RecorderPlatformError(%1, %2, %3)").arg(code, message, details); }

    QString code;
    QString message;
    QString details;
};

}  // namespace quillora
