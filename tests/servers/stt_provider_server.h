#pragma once

#include "servers/loopback_http_server.h"
#include "servers/stt_multipart_form.h"

#include <QJsonArray>
#include <QString>

namespace quillora::test {

// A loopback stand-in for the speech-to-text providers, with the bodies they answer.
class SttProviderServer : public LoopbackHttpServer {
    Q_OBJECT
public:
    using LoopbackHttpServer::LoopbackHttpServer;

    // OpenAI and Groq: {"text": ...}.
    static Response whisperSuccess(const QString& text);
    // OpenAI-style error object, as both Whisper-style endpoints send it.
    static Response whisperError(int status, const QString& message);
    // ElevenLabs: text, language code and, when given, the word list.
    static Response elevenLabsSuccess(const QString& text, const QString& languageCode, const QJsonArray& words = {});
    // ElevenLabs error with the given "detail" member (an object, a text or absent).
    static Response elevenLabsError(int status, const QJsonValue& detail);

    // The form of the last request received.
    SttMultipartForm lastForm() const;
};

}  // namespace quillora::test
