#include "core/services/backup/backup_url_input.h"

namespace quillora {

BackupUrlInput BackupUrlInput::parse(const QString& typed) {
    BackupUrlInput input;
    input.fieldText = typed.trimmed();
    if (input.fieldText.isEmpty()) return input;
    if (!input.fieldText.contains(QLatin1String("://")) && input.fieldText.contains(QLatin1Char('.')))
        input.fieldText.prepend(QStringLiteral("https://"));
    const QUrl url(input.fieldText, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().startsWith(QLatin1String("http"), Qt::CaseInsensitive) &&
        !url.host().isEmpty())
        input.url = url;
    return input;
}

}  // namespace quillora
