#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/notes/models/voice_note.h"
#include "l10n/l10n.h"

namespace quillora {

// Takes one note out of the application: a .txt or .md file in the temporary folder
// handed to the share sheet, or its text on the clipboard with a new online document
// opened in the browser. A file of a note in a locked project holds its plain text, so
// it is deleted once the share sheet is done with it; one a crash left behind is listed
// in a registry and deleted at the next start.
class NoteExporter {
public:
    struct Platform {
        // Answers where the file was saved; empty when the user cancelled.
        std::function<QCoro::Task<QStringList>(QString path, QString subject)> shareFile;
        std::function<void(const QString&)> copyText;
        // False when no browser takes the address.
        std::function<bool(const QUrl&)> openUrl;
        std::function<qint64()> nowMilliseconds;
        QString temporaryDirectory;
        // The list of locked exports not yet deleted.
        QString registryPath;
        QUrl newDocumentUrl = QUrl(QStringLiteral("https://docs.google.com/document/create"));
    };

    enum class DocsOutcome { opened, cannotOpen };

    explicit NoteExporter(Platform platform) : platform_(std::move(platform)) {}

    // Writes the file, its labels in the language of `texts`, and shares it; answers where the
    // share sheet saved it (empty when the user cancelled). Throws on a write or share failure
    // (a locked note's file is deleted in both cases).
    QCoro::Task<QStringList> exportAsFile(VoiceNote note, QString extension, bool locked, L10n texts);
    // Throws when the clipboard or the launcher fails.
    DocsOutcome exportToDocs(const VoiceNote& note, const L10n& texts);
    // Deletes the locked exports a previous run could not delete.
    static void purgeLeftovers(const QString& registryPath);

    // The platform's own facilities, with the registry in the application's data folder.
    static Platform systemPlatform();

private:
    Platform platform_;
};

}  // namespace quillora
