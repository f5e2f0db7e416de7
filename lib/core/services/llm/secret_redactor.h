#pragma once

#include <QString>
#include <QStringList>

namespace quillora {

// Removes API keys from texts that may reach a user, a log or the activity log:
// the given secrets verbatim, then anything shaped like a provider key.
class SecretRedactor {
public:
    static constexpr int minKnownSecretLength = 8;

    static QString redact(const QString& text, const QStringList& knownSecrets = {});
};

}  // namespace quillora
