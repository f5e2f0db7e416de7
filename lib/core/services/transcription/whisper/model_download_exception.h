#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <stdexcept>

#include "l10n/l10n.h"

namespace quillora {

// A model transfer that failed: an HTTP status, a broken connection, a short body or a
// file that could not be written. The address is kept apart from the shown text.
class ModelDownloadException : public std::runtime_error {
public:
    // `message` is the English wording for logs; `httpStatus` the server's refusal, if that
    // was the cause.
    ModelDownloadException(const QString& message, QUrl url, std::optional<int> httpStatus = std::nullopt)
        : std::runtime_error(message.toStdString()), url_(std::move(url)), httpStatus_(httpStatus) {}

    QString message() const { return QString::fromStdString(what()); }
    const QUrl& url() const { return url_; }
    const std::optional<int>& httpStatus() const { return httpStatus_; }
    // The text for the user in the language of `l10n`, chosen by the cause.
    QString text(const L10n& l10n) const {
        return httpStatus_ ? l10n.modelDownloadHttpError(QString::number(*httpStatus_)) : message();
    }

private:
    QUrl url_;
    std::optional<int> httpStatus_;
};

}  // namespace quillora
