#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace quillora {

// What the user typed in the restore-from-URL dialog, made into an address.
struct BackupUrlInput {
    // The text to show in the field from now on ("https://" put in front of a bare
    // host and path).
    QString fieldText;
    // Nothing when the text is no https address (or an http one on this machine).
    std::optional<QUrl> url;

    static BackupUrlInput parse(const QString& typed);
};

}  // namespace quillora
