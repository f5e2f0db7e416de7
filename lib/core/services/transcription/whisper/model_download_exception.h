#pragma once

#include <QString>
#include <QUrl>
#include <stdexcept>

namespace quillora {

// A model transfer that failed: an HTTP status, a broken connection, a short body or a
// file that could not be written. The address is kept apart from the shown text.
class ModelDownloadException : public std::runtime_error {
public:
    ModelDownloadException(const QString& message, QUrl url)
        : std::runtime_error(message.toStdString()), url_(std::move(url)) {}

    QString message() const { return QString::fromStdString(what()); }
    const QUrl& url() const { return url_; }

private:
    QUrl url_;
};

}  // namespace quillora
