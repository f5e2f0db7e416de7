/*
 * Builds the JSON answers of speech-to-text providers and reads back the form that a client
 * uploaded. The static functions only make `Response` values and send nothing themselves;
 * `lastForm` parses the newest recorded request on each call.
 */
#include "servers/stt_provider_server.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quillora::test {

namespace {

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

}  // namespace

LoopbackHttpServer::Response SttProviderServer::whisperSuccess(const QString& text) {
    return Response::json(200, compact({{"text", text}}));
}

LoopbackHttpServer::Response SttProviderServer::whisperError(int status, const QString& message) {
    return Response::json(status, compact({{"error", QJsonObject{{"message", message}, {"type", "invalid_request_error"}}}}));
}

LoopbackHttpServer::Response SttProviderServer::elevenLabsSuccess(const QString& text, const QString& languageCode,
                                                                 const QJsonArray& words) {
    QJsonObject body{{"language_code", languageCode}, {"language_probability", 0.98}, {"text", text}};
    // With no words the member is left out altogether, not sent as an empty array.
    if (!words.isEmpty()) body.insert("words", words);
    return Response::json(200, compact(body));
}

LoopbackHttpServer::Response SttProviderServer::elevenLabsError(int status, const QJsonValue& detail) {
    QJsonObject body;
    // Only an undefined value counts as absent, and the body is then {}. A JSON null is still
    // written as "detail":null.
    if (!detail.isUndefined()) body.insert("detail", detail);
    return Response::json(status, compact(body));
}

SttMultipartForm SttProviderServer::lastForm() const {
    // `last()` must not be called on an empty list, so before the first request the result is a
    // form without parts.
    if (requests().isEmpty()) return {};
    const Request& r = requests().last();
    return SttMultipartForm::parse(r.header("content-type"), r.body);
}

}  // namespace quillora::test
