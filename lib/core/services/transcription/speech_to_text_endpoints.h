#pragma once

#include <QString>
#include <QUrl>

namespace quillora {

// Where the cloud engines send their uploads and how long they wait. The defaults are the
// providers' real hosts; tests and self-hosted gateways point them elsewhere.
struct SpeechToTextEndpoints {
    QUrl openAiBaseUrl{QStringLiteral("https://api.openai.com")};
    QUrl groqBaseUrl{QStringLiteral("https://api.groq.com")};
    QUrl elevenLabsBaseUrl{QStringLiteral("https://api.elevenlabs.io")};
    // Sending the request and receiving the response head, then reading the body.
    int headTimeoutMs = 300'000;
    int bodyTimeoutMs = 300'000;

    // `base` with `path` appended, keeping any path prefix the base already has.
    static QUrl join(const QUrl& base, const QString& path);
};

}  // namespace quillora
