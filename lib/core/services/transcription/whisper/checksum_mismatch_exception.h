/*
 * Carries a failed digest check as a typed error: both digests and the file id stay readable as
 * separate values, while the base class holds one ready-made English sentence built from them.
 */
#pragma once

#include <QString>
#include <stdexcept>

namespace quillora {

// A downloaded model file whose SHA-256 differs from the catalogue's; the file is gone.
class ChecksumMismatchException : public std::runtime_error {
public:
    // The base is initialised before the members, so text() still sees all three strings before
    // they are moved from.
    ChecksumMismatchException(QString expected, QString computed, QString fileId)
        : std::runtime_error(text(expected, computed, fileId).toStdString()),
          expected_(std::move(expected)), computed_(std::move(computed)), fileId_(std::move(fileId)) {}

    const QString& expected() const { return expected_; }
    const QString& computed() const { return computed_; }
    const QString& fileId() const { return fileId_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    static QString text(const QString& expected, const QString& computed, const QString& fileId) {
        return QStringLiteral("ChecksumMismatchException: Model %1 checksum mismatch. Expected: %2, got: %3")
            .arg(fileId, expected, computed);
    }

    QString expected_;
    QString computed_;
    QString fileId_;
};

}  // namespace quillora
