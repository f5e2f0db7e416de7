#include "core/utils/secret_redactor.h"

namespace quillora {

const QList<QRegularExpression>& SecretRedactor::_secretPatterns() {
    // Order matters: the Anthropic prefix begins with the OpenAI one, so it runs first and a
    // whole Anthropic key becomes one marker.
    static const QList<QRegularExpression> patterns{
        QRegularExpression(QStringLiteral("sk-ant-[A-Za-z0-9_-]{16,}")),
        QRegularExpression(QStringLiteral("sk-[A-Za-z0-9_-]{16,}")),
        QRegularExpression(QStringLiteral("AIza[A-Za-z0-9_-]{35}")),
        QRegularExpression(QStringLiteral("gsk_[A-Za-z0-9]{16,}")),
        QRegularExpression(QStringLiteral(R"((?:Bearer|bearer)\s+[A-Za-z0-9._\-]{12,})")),
        QRegularExpression(QStringLiteral(R"((?:xi-api-key|api[_-]?key)["\s:=]+[A-Za-z0-9]{16,})")),
    };
    return patterns;
}

QString SecretRedactor::redact(const QString& text, const QStringList& knownSecrets) {
    static const QString marker = QStringLiteral("[REDACTED]");
    QString result = text;
    // Too short a "secret" would cut ordinary words apart; real keys are far longer.
    for (const QString& secret : knownSecrets)
        if (secret.size() >= minKnownSecretLength) result.replace(secret, marker);
    for (const auto& pattern : _secretPatterns()) result.replace(pattern, marker);
    return result;
}

}  // namespace quillora
