#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/services/llm/llm_exception.h"

namespace quillora {

class HttpExchange;

using LLMHeaders = QList<QPair<QByteArray, QByteArray>>;

struct LLMHttpRequest {
    QUrl url;
    LLMHeaders headers;
    QByteArray body;
    // The API key the request carries; scrubbed from every error text.
    QString secret;
};

struct LLMHttpReply {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // The body decoded by the charset of its content type (UTF-8 when none is named).
    QString bodyText() const;
};

// The HTTP side of the language-model client: one network manager per client,
// time-outs that abandon a request, and the retries of transient failures.
class LLMHttpTransport {
public:
    // Waits between attempts; tests inject one that returns at once and records the waits.
    using Waiter = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    static constexpr int maxAttempts = 3;

    explicit LLMHttpTransport(Waiter waiter = {},
                              std::chrono::milliseconds defaultTimeout = std::chrono::seconds(30));
    ~LLMHttpTransport();
    LLMHttpTransport(const LLMHttpTransport&) = delete;
    LLMHttpTransport& operator=(const LLMHttpTransport&) = delete;

    // A POST answered with status 200, after at most three attempts; throws LLMException.
    QCoro::Task<LLMHttpReply> postWithRetry(LLMHttpRequest request,
                                            std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // One POST with any status; throws LLMException for a time-out or a transport failure.
    QCoro::Task<LLMHttpReply> postWithTimeout(LLMHttpRequest request,
                                              std::optional<std::chrono::milliseconds> timeout = std::nullopt);
    // One GET with any status, for model lists; same failures as postWithTimeout.
    QCoro::Task<LLMHttpReply> get(LLMHttpRequest request,
                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt);

    // The failure a non-200 reply stands for.
    static LLMException errorFromReply(const LLMHttpReply& reply, const QString& secret);

    // Ends the client: requests in flight and later ones fail as network errors.
    void close();

    std::chrono::milliseconds defaultTimeout() const { return defaultTimeout_; }

private:
    QCoro::Task<LLMHttpReply> send(bool post, LLMHttpRequest request, std::chrono::milliseconds timeout);

    Waiter waiter_;
    std::chrono::milliseconds defaultTimeout_;
    std::unique_ptr<HttpExchange> exchange_;
};

}  // namespace quillora
