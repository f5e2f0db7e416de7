#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <stdexcept>

#include "l10n/l10n.h"

namespace quillora {

// A model transfer that failed: an HTTP status, a broken connection, a short body or a
// file that could not be written. The address is kept apart from the shown text.
class ModelDownloadException : public std::runtime_error {
public:
    // What the user is told; `arguments` fill the cause's text in order.
    enum class Cause {
        noModel,           // the model chosen has no file to download
        refused,           // the server answered an error status
        cancelled,
        stalled,           // the seconds waited without data
        connectionFailed,  // dropped, no answer, or an answer that does not fit the request
        saveFailed,        // the folder, the partial file or the model file could not be written
        incomplete,        // bytes received, bytes announced
    };

    // A refusal by the server's `httpStatus`; `message` is the English wording for logs.
    ModelDownloadException(const QString& message, QUrl url, int httpStatus)
        : std::runtime_error(message.toStdString()), cause_(Cause::refused), url_(std::move(url)),
          httpStatus_(httpStatus), arguments_{QString::number(httpStatus)} {}
    ModelDownloadException(Cause cause, const QString& message, QUrl url, QStringList arguments = {})
        : std::runtime_error(message.toStdString()), cause_(cause), url_(std::move(url)),
          arguments_(std::move(arguments)) {}

    QString message() const { return QString::fromStdString(what()); }
    Cause cause() const { return cause_; }
    const QUrl& url() const { return url_; }
    const std::optional<int>& httpStatus() const { return httpStatus_; }
    // The text for the user in the language of `l10n`, chosen by the cause.
    QString text(const L10n& l10n) const;

private:
    Cause cause_;
    QUrl url_;
    std::optional<int> httpStatus_;
    QStringList arguments_;
};

}  // namespace quillora
