/*
 * Sends the requests and turns failures into an LLMException with a kind and a redacted text.
 * postWithRetry repeats postWithTimeout, which like get goes through send. send throws when no
 * answer arrives but returns an answer of any status, so judging the status is left to the caller;
 * postWithRetry does it with errorFromReply. The kind chosen there decides whether another attempt
 * follows.
 */
#include "core/services/llm/llm_http_transport.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QCoroTimer>

#include "core/network/http_exchange.h"
#include "core/services/llm/llm_reply_inspection.h"
#include "core/utils/secret_redactor.h"

namespace quillora {

namespace {

// Looks for error.message, then for error.error.message. A body that is not JSON yields empty
// objects at each step instead of failing, so an HTML page sent with status 502 ends as "HTTP
// 502".
QString errorMessageOf(const QString& body, int status) {
    const QJsonDocument doc = QJsonDocument::fromJson(body.toUtf8());
    const QJsonValue error = doc.object().value(QStringLiteral("error"));
    const QJsonValue message = error.toObject().value(QStringLiteral("message"));
    if (message.isString()) return message.toString();
    const QJsonValue nested = error.toObject().value(QStringLiteral("error")).toObject().value(QStringLiteral("message"));
    if (nested.isString()) return nested.toString();
    return QStringLiteral("HTTP ") + QString::number(status);
}

// The model check must come first: a rejected model may arrive with a status that the lines below
// would file under another kind. A status under 400 other than 200, such as 204, ends as unknown
// and is not retried.
LLMErrorType kindOf(int status, const QString& body) {
    if (looksLikeModelRejection(status, body)) return LLMErrorType::modelUnavailable;
    if (status == 401 || status == 403) return LLMErrorType::unauthorized;
    if (status == 429) return LLMErrorType::rateLimited;
    if (status >= 500) return LLMErrorType::serverError;
    if (status >= 400) return LLMErrorType::clientError;
    return LLMErrorType::unknown;
}

}  // namespace

QString LLMHttpReply::bodyText() const {
    QByteArray charset = "UTF-8";
    // The parameter name is matched in any case and quotes are dropped: text/plain;
    // Charset="ISO-8859-1" gives ISO-8859-1.
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset=")) charset = p.mid(8).trimmed().replace('"', "");
    }
    QStringDecoder decoder(charset.constData());
    // A charset name Qt does not know gives an invalid decoder, so the body is read as UTF-8
    // instead.
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

LLMHttpTransport::LLMHttpTransport(Waiter waiter, std::chrono::milliseconds defaultTimeout)
    : waiter_(std::move(waiter)), defaultTimeout_(defaultTimeout), exchange_(std::make_unique<HttpExchange>()) {
    // Calling an empty std::function throws, so a real timer takes its place.
    if (!waiter_) waiter_ = [](std::chrono::milliseconds wait) { return QCoro::sleepFor(wait); };
}

// Defined here because the unique_ptr needs the complete HttpExchange, which the header only
// forward-declares.
LLMHttpTransport::~LLMHttpTransport() = default;

void LLMHttpTransport::close() { exchange_->close(); }

// The kind and the token limit are read from the raw body; the message is redacted before it
// enters the exception, as it may echo the key.
LLMException LLMHttpTransport::errorFromReply(const LLMHttpReply& reply, const QString& secret) {
    const QString body = reply.bodyText();
    const QString message = SecretRedactor::redact(errorMessageOf(body, reply.status), {secret});
    const std::optional<int> limit = reply.status == 400 ? parseMaxOutputTokensLimit(body) : std::nullopt;
    return LLMException(kindOf(reply.status, body), message, limit);
}

// With three replies of status 503 the calls are: attempt, wait 1 s, attempt, wait 2 s, attempt,
// throw. The timeout applies to each attempt anew, so the whole call can last much longer than one
// timeout.
QCoro::Task<LLMHttpReply> LLMHttpTransport::postWithRetry(LLMHttpRequest request,
                                                          std::optional<std::chrono::milliseconds> timeout) {
    std::optional<LLMException> last;
    std::chrono::milliseconds wait(1000);
    for (int attempt = 1; attempt <= maxAttempts; ++attempt) {
        // The failure is carried out of the handler because C++ forbids co_await inside a catch
        // block, and the wait below needs it.
        std::optional<LLMException> failure;
        try {
            // The request is passed as a copy: postWithTimeout moves its own parameter onward, and
            // a later attempt needs the headers and body again.
            auto post = postWithTimeout(request, timeout);  // started apart from co_await: see send()
            LLMHttpReply reply = co_await post;
            if (reply.status == 200) co_return reply;
            failure = errorFromReply(reply, request.secret);
        } catch (const LLMException& e) {
            failure = e;
        }
        // A closed client answers every attempt the same way: retrying only waits.
        if (!failure->isTransient() || exchange_->isClosed()) throw *failure;
        last = failure;
        if (attempt < maxAttempts) {
            co_await waiter_(wait);
            wait *= 2;
        }
    }
    // Each pass that gets here has set last, so it holds the failure of the final attempt.
    throw *last;
}

QCoro::Task<LLMHttpReply> LLMHttpTransport::postWithTimeout(LLMHttpRequest request,
                                                            std::optional<std::chrono::milliseconds> timeout) {
    auto sending = send(true, std::move(request), timeout.value_or(defaultTimeout_));
    co_return co_await sending;
}

QCoro::Task<LLMHttpReply> LLMHttpTransport::get(LLMHttpRequest request,
                                                std::optional<std::chrono::milliseconds> timeout) {
    auto sending = send(false, std::move(request), timeout.value_or(defaultTimeout_));
    co_return co_await sending;
}

// g++ 12 destroys the temporaries of a full expression that holds co_await twice:
// coroutines whose arguments make temporaries are started in a statement of their own.
QCoro::Task<LLMHttpReply> LLMHttpTransport::send(bool post, LLMHttpRequest request,
                                                 std::chrono::milliseconds timeout) {
    QNetworkRequest http(request.url);
    for (const auto& [name, value] : request.headers) http.setRawHeader(name, value);
    auto sending = exchange_->send(http, post ? "POST" : "GET", request.body, HttpTimeouts{timeout, std::nullopt});
    const HttpOutcome outcome = co_await sending;
    const QString detail = SecretRedactor::redact(outcome.errorText, {request.secret});
    // Only answered leaves the switch normally; every other listed kind throws, so the code below
    // has a real status and body.
    switch (outcome.kind) {
    case HttpOutcomeKind::answered:
        break;
    case HttpOutcomeKind::timedOut: {
        // The cast drops fractions: a timeout of 1500 ms is reported as 1s.
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
        throw LLMException(LLMErrorType::timeout, QStringLiteral("Request timed out after %1s").arg(seconds));
    }
    case HttpOutcomeKind::cancelled:
        throw LLMException(LLMErrorType::networkError, QStringLiteral("HTTP client error: client closed"));
    case HttpOutcomeKind::malformed:
        throw LLMException(LLMErrorType::networkError, QStringLiteral("HTTP client error: ") + detail);
    case HttpOutcomeKind::unreachable:
    case HttpOutcomeKind::tls:
    case HttpOutcomeKind::connectionLost:
        throw LLMException(LLMErrorType::networkError, QStringLiteral("Network error: ") + detail);
    }
    LLMHttpReply result;
    result.status = outcome.status;
    result.body = outcome.body;
    result.contentType = outcome.contentType;
    co_return result;
}

}  // namespace quillora
