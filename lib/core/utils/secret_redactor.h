#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace quillora {

// Hides API keys and bearer tokens in texts that may reach a user, a log, the activity
// log, the crash log or a crash report: the given secrets verbatim, then anything shaped
// like a provider key. One set of patterns serves every one of those places.
class SecretRedactor {
public:
    static constexpr int minKnownSecretLength = 8;

    // `knownSecrets` (each at least minKnownSecretLength long) and every key-shaped token
    // become "[REDACTED]".
    static QString redact(const QString& text, const QStringList& knownSecrets = {});
    // The key-shaped tokens only.
    static QString redactSecrets(const QString& text) { return redact(text); }

private:
    static const QList<QRegularExpression>& _secretPatterns();
};

}  // namespace quillora
