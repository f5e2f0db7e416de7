/*
 * Sends the key as a bearer token in one GET to the host's model list and turns the HTTP status
 * into a verdict. Text that comes back, whether a reply's body or an exception's message, goes
 * through the redactor before it reaches the log. An exception while asking ends as unanswered, so
 * the caller gets a verdict instead of a throw.
 */
#include "features/onboarding/services/groq_key_validator.h"

#include "core/services/llm/llm_http_transport.h"
#include "core/utils/exception_text.h"
#include "core/utils/logger.h"
#include "core/utils/secret_redactor.h"

namespace quillora {

GroqKeyValidator::GroqKeyValidator(Options options)
    : options_(std::move(options)), transport_(std::make_unique<LLMHttpTransport>(LLMHttpTransport::Waiter{}, timeout)) {}

GroqKeyValidator::~GroqKeyValidator() = default;

void GroqKeyValidator::log(const QString& line) const { Logger::print(options_.logPrefix + QLatin1Char(' ') + line); }

// Expects text that is already redacted: if it were cut first, a key straddling character 200
// would leave a fragment that no longer matches the whole key.
QString GroqKeyValidator::shortBody(const QString& body) {
    return body.size() > loggedBodyChars ? body.left(loggedBodyChars) + QStringLiteral("…") : body;
}

GroqKeyVerdict GroqKeyValidator::verdictOf(int status) {
    if (status == 200) return GroqKeyVerdict::accepted;
    if (status == 401 || status == 403) return GroqKeyVerdict::refused;
    return GroqKeyVerdict::unanswered;
}

QCoro::Task<GroqKeyVerdict> GroqKeyValidator::validate(QString key) {
    log(QStringLiteral("validating key (len=%1)").arg(key.size()));
    // Without the trimming below, a host set with a trailing slash would give a path starting with
    // "//openai".
    QString base = options_.host.toString();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    LLMHttpRequest request;
    request.url = QUrl(base + QStringLiteral("/openai/v1/models"));
    request.headers = {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + key.toUtf8()}};
    request.secret = key;
    try {
        auto asking = transport_->get(std::move(request), timeout);
        const LLMHttpReply reply = co_await asking;
        QString line = QStringLiteral("validate HTTP %1").arg(reply.status);
        // A server may echo what it was sent: the body is scrubbed of the key first.
        if (options_.logBody) line += QStringLiteral(" body=") + shortBody(SecretRedactor::redact(reply.bodyText(), {key}));
        log(line);
        co_return verdictOf(reply.status);
    } catch (...) {
        log(QStringLiteral("validate threw: ") + SecretRedactor::redact(exceptionText(std::current_exception()), {key}));
        co_return GroqKeyVerdict::unanswered;
    }
}

}  // namespace quillora
