/*
 * Turns typed text into the field's text and, when SecureAddress allows it, an address.
 */
#include "core/services/backup/backup_url_input.h"

#include "core/network/secure_address.h"

namespace quillora {

BackupUrlInput BackupUrlInput::parse(const QString& typed) {
    BackupUrlInput input;
    input.fieldText = typed.trimmed();
    if (input.fieldText.isEmpty()) return input;
    // "host/a.db" gains the scheme; "host/a" has no dot and stays as typed.
    if (!input.fieldText.contains(QLatin1String("://")) && input.fieldText.contains(QLatin1Char('.')))
        input.fieldText.prepend(QStringLiteral("https://"));
    const QUrl url(input.fieldText, QUrl::StrictMode);
    if (SecureAddress::isAllowed(url)) input.url = url;
    return input;
}

}  // namespace quillora
