#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

#include "l10n/l10n.h"

namespace quillora {

// A project archive that cannot be written or read. Its message is shown to the user as it
// stands, except for a member refused as unsafe: that one is found on a worker thread,
// where no language is known, so it keeps an English message for the logs and is worded by
// its cause when it is told.
class ProjectArchiveException : public std::runtime_error {
public:
    explicit ProjectArchiveException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    // A member whose name leaves the archive's tree, or that is no plain file or folder.
    static ProjectArchiveException unsafeMember(const QString& name) {
        ProjectArchiveException e(QStringLiteral("Invalid archive - unsafe entry: %1").arg(name));
        e.unsafeMember_ = name;
        return e;
    }

    const QString& message() const { return message_; }
    // The text for the user in the language of `l10n`.
    QString text(const L10n& l10n) const {
        return unsafeMember_ ? l10n.projectArchiveUnsafeEntry(*unsafeMember_) : message_;
    }

private:
    QString message_;
    std::optional<QString> unsafeMember_;
};

}  // namespace quillora
