#include "core/services/llm/secret_redactor.h"

#include <QRegularExpression>

namespace quillora {

QString SecretRedactor::redact(const QString& text, const QStringList& knownSecrets) {
    static const QString marker = QStringLiteral("[REDACTED]");
    QString result = text;
    // Too short a "secret" would cut ordinary words apart; real keys are far longer.
    for (const QString& secret : knownSecrets) {
        if (secret.size() >= minKnownSecretLength) result.replace(secret, marker);
    }
    // Anthropic before the generic "sk-" form, whose shorter match would leave a tail.
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("sk-ant-[A-Za-z0-9-]{20,}")),
        QRegularExpression(QStringLiteral("sk-[A-Za-z0-9_-]{20,}")),
        QRegularExpression(QStringLiteral("AIza[A-Za-z0-9_-]{35}")),
        QRegularExpression(QStringLiteral("gsk_[A-Za-z0-9]{20,}")),
    };
    for (const QRegularExpression& p : patterns) result.replace(p, marker);
    return result;
}

}  // namespace quillora
