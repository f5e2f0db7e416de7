#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace quillora {

class L10n;

// A project archive that cannot be written or read. Much of this is found on a worker
// thread, where no language is known: the message is English, for the logs, and the user
// is told by the cause, in the language of the interface.
class ProjectArchiveException : public std::runtime_error {
public:
    // `arguments` fill the cause's text in order.
    enum class Cause {
        damaged,
        nameNotUtf8,
        unsafeMember,       // the member's name
        unsupportedMember,  // the member's name
        memberTooLarge,     // the member's name, its cap in bytes
        tooLarge,
        readFailed,         // the file's name
        writeFailed,        // the file's name
        notUtf8,            // the member
        notJson,            // the member
        wrongShape,         // the member
        wrongField,         // the field's key
        wrongElement,       // the member, the element's index
        memberMissing,      // the member
    };

    ProjectArchiveException(Cause cause, const QString& message, QStringList arguments = {})
        : std::runtime_error(message.toStdString()), cause_(cause), message_(message), arguments_(std::move(arguments)) {}

    // A member whose name leaves the archive's tree, or that is no plain file or folder.
    static ProjectArchiveException unsafeMember(const QString& name) {
        return {Cause::unsafeMember, QStringLiteral("Invalid archive - unsafe entry: %1").arg(name), {name}};
    }

    // A file that cannot be read or written; `path` is named by its file name, `why` is
    // the system's reason, for the log.
    static ProjectArchiveException unreadable(const QString& path, const QString& why);
    static ProjectArchiveException unwritable(const QString& path, const QString& why);

    Cause cause() const { return cause_; }
    const QString& message() const { return message_; }
    // The text for the user in the language of `l10n`.
    QString text(const L10n& l10n) const;

private:
    Cause cause_;
    QString message_;
    QStringList arguments_;
};

}  // namespace quillora
