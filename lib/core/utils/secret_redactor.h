#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace quillora {

// Hides provider keys and bearer tokens in texts that leave the process (crash
// reports) or land in the crash log.
class SecretRedactor {
public:
    // Replaces every match of the key patterns, applied one after another, by "[REDACTED]".
    static QString redactSecrets(const QString& text);

private:
    static const QList<QRegularExpression>& _secretPatterns();
};

}  // namespace quillora
