/*
 * Sends HTTP requests as coroutines and turns the way each one ended into an `HttpOutcome`. `send`
 * and `post` start a reply and pass it to `await`, which lists it as in flight, runs the time
 * limits, waits for it to finish and classifies the result through `kindOf`. The shared `State`
 * ties these together: `close` marks it closed and aborts the listed replies, and each waiting
 * coroutine holds its own reference, so it can still finish after the exchange is destroyed.
 */
#include "core/network/http_exchange.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QCoroNetworkReply>

#include "core/network/single_send_body.h"
#include "core/utils/trace_marks.h"

namespace quillora {

// Held by the exchange and by each running `await`. When the exchange made its own manager, that
// manager therefore lives until the last of them lets go.
struct HttpExchange::State {
    QNetworkAccessManager* network = nullptr;
    std::unique_ptr<QNetworkAccessManager> ownNetwork;
    QList<QPointer<QNetworkReply>> inFlight;
    bool closed = false;
};

namespace {

// Codes below ContentAccessDenied are the connection's and the proxy's failures: an
// answer cut off mid-body lands there too even though its status line arrived.
bool brokeTheConnection(QNetworkReply::NetworkError error) {
    // Qt numbers its errors by group: RemoteHostClosedError is 2 and counts as a broken
    // connection, while ContentNotFoundError (a 404) is 203, above ContentAccessDenied at 201, and
    // does not. ContentReSendError lies above that limit too, so it has to be named.
    return (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ContentReSendError;
}

HttpOutcomeKind kindOf(QNetworkReply::NetworkError error, const QVariant& status) {
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpOutcomeKind::cancelled;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return HttpOutcomeKind::unreachable;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpOutcomeKind::tls;
    case QNetworkReply::ContentReSendError:
        // A 307 or 308 asks for the body again, which a body sent once refuses: the
        // answer is the redirect itself, handed back like any other status.
        if (status.isValid()) return HttpOutcomeKind::answered;
        break;
    default:
        break;
    }
    // The order matters: a connection cut mid-body can have a valid status, so it must be caught
    // before the status is looked at. A 404 passes both checks and comes out as answered.
    if (brokeTheConnection(error)) return HttpOutcomeKind::connectionLost;
    if (!status.isValid()) return HttpOutcomeKind::malformed;
    return HttpOutcomeKind::answered;
}

QString errorTextOf(const QNetworkReply& reply) {
    if (reply.error() == QNetworkReply::ContentReSendError)
        return QStringLiteral("the connection closed before the answer arrived");
    return reply.errorString();
}

HttpOutcome closedOutcome() {
    HttpOutcome outcome;
    outcome.kind = HttpOutcomeKind::cancelled;
    outcome.error = QNetworkReply::OperationCanceledError;
    outcome.errorText = QStringLiteral("client closed");
    return outcome;
}

}  // namespace

QString HttpOutcome::errorName() const {
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("error %1").arg(int(error));
}

HttpExchange::HttpExchange(QNetworkAccessManager* network) : state_(std::make_shared<State>()) {
    state_->network = network;
    if (!network) {
        state_->ownNetwork = std::make_unique<QNetworkAccessManager>();
        state_->network = state_->ownNetwork.get();
    }
}

HttpExchange::~HttpExchange() { close(); }

void HttpExchange::close() {
    // Set before the aborts, because an abort can resume a waiting caller at once, and a request
    // it then tries to send must already be refused.
    state_->closed = true;
    // Aborting lets each waiting request resume with its outcome before the manager goes.
    const QList<QPointer<QNetworkReply>> pending = state_->inFlight;
    // Walks a copy, since each resumed `await` removes its reply from `inFlight` during this loop.
    // The null check covers replies deleted in the meantime.
    for (const QPointer<QNetworkReply>& reply : pending)
        if (reply) reply->abort();
}

bool HttpExchange::isClosed() const { return state_->closed; }

QCoro::Task<HttpOutcome> HttpExchange::send(QNetworkRequest request, QByteArray verb, QByteArray body,
                                            HttpTimeouts timeouts) {
    if (state_->closed) co_return closedOutcome();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (body.isEmpty()) {
        reply = state_->network->sendCustomRequest(request, verb);
    } else {
        SingleSendBody::prepare(request, body.size());
        auto* device = new SingleSendBody(std::move(body));
        reply = state_->network->sendCustomRequest(request, verb, device);
        // Qt reads the body from the device while sending, so the device must live as long as the
        // reply. It can be given its parent only now that the reply exists.
        device->setParent(reply);
    }
    // Started in a statement of its own: g++ 12 destroys the temporaries of a full
    // expression that holds co_await twice.
    auto waiting = await(state_, reply, timeouts);
    co_return co_await waiting;
}

QCoro::Task<HttpOutcome> HttpExchange::post(QNetworkRequest request, std::unique_ptr<QHttpMultiPart> parts,
                                            HttpTimeouts timeouts) {
    if (state_->closed) co_return closedOutcome();
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = state_->network->post(request, parts.get());
    // Ownership moves to the reply only after `post` has returned it; the parts must outlive the
    // upload.
    parts.release()->setParent(reply);
    auto waiting = await(state_, reply, timeouts);
    co_return co_await waiting;
}

// Touches only the shared state and the reply once resumed: the exchange itself may be
// gone by then (its destructor is what aborted the request).
QCoro::Task<HttpOutcome> HttpExchange::await(std::shared_ptr<State> state, QNetworkReply* raw, HttpTimeouts timeouts) {
    QElapsedTimer stopwatch;
    stopwatch.start();
    // A network manager of the caller's may delete its replies while one is awaited.
    const QPointer<QNetworkReply> reply(raw);
    // Runs on each way out of the coroutine, so a finished reply never stays listed. It uses
    // deleteLater because the coroutine may have been resumed from inside one of the reply's own
    // signals.
    const auto release = qScopeGuard([reply, state] {
        state->inFlight.removeAll(reply);
        if (reply) reply->deleteLater();
    });
    state->inFlight.append(reply);

    HttpOutcome outcome;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, raw, [&timedOut, raw] {
        // Set before the abort, which may resume the coroutine straight away. The reply's error is
        // then the same as after `close`, and only this flag tells the two apart.
        timedOut = true;
        raw->abort();
    });
    // With the timer as context, the connection ends when the coroutine's locals go, so the lambda
    // cannot touch a dead `outcome`.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &timer, [&timer, &outcome, timeouts] {
        // The signal can come more than once, and only the first may restart the timer. With a
        // head limit of 30 s and a body limit of 60 s, headers arriving after 10 s leave the body
        // 60 s from then.
        if (outcome.headReceived) return;
        outcome.headReceived = true;
        if (timeouts.body) timer.start(*timeouts.body);
    });
    if (TraceMarks::enabled()) {
        QObject::connect(raw, &QNetworkReply::uploadProgress, raw, [](qint64 sent, qint64 total) {
            if (sent == total && total > 0) TraceMarks::mark("http: request body sent");
        });
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [] { TraceMarks::mark("http: answer head read"); });
    }
    timer.start(timeouts.head);
    // A reply that has already finished will not signal again, so it is not waited for.
    if (!raw->isFinished()) co_await raw;
    timer.stop();
    outcome.elapsedMs = stopwatch.elapsed();

    if (!reply) {
        const qint64 elapsed = outcome.elapsedMs;
        outcome = closedOutcome();
        outcome.elapsedMs = elapsed;
        co_return outcome;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    outcome.error = reply->error();
    // The time-out is checked first, since `kindOf` would report its abort as cancelled.
    outcome.kind = timedOut ? HttpOutcomeKind::timedOut : kindOf(outcome.error, status);
    outcome.errorText = errorTextOf(*reply);
    // Here `status` stays 0 and `body` empty, even if a status line or part of the body came in.
    if (outcome.kind != HttpOutcomeKind::answered) co_return outcome;
    outcome.status = status.toInt();
    outcome.body = reply->readAll();
    outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return outcome;
}

}  // namespace quillora
