/*
 * Sends requests through `HttpExchange` to servers on this machine and checks how each attempt is
 * reported. A scripted server answers, stalls, cuts its body off or drops the connection, and the
 * exchange turns that into an `HttpOutcome` whose kind tells the ways of ending apart. Failures
 * thus arrive as values, not as exceptions. The waits run the event loop, which lets the servers
 * and the single-shot timers work in the same thread. The servers' request counts show that a body
 * is not sent twice.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QTcpServer>
#include <QTimer>
#include <memory>

#include "core/network/http_exchange.h"
#include "core/network/single_send_body.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora {
namespace {

using test::LoopbackHttpServer;
using test::TaskWaiter;
using Response = LoopbackHttpServer::Response;
using Behaviour = LoopbackHttpServer::Behaviour;
using namespace std::chrono_literals;

// The first limit covers the wait for the answer's head, the second a body that stops coming;
// `nullopt` leaves the second out. The key in the header is what must not travel to another host
// in the redirect test.
HttpOutcome post(HttpExchange& exchange, const QUrl& url, HttpTimeouts timeouts = {2000ms, std::nullopt}) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer key");
    return TaskWaiter::wait(exchange.send(request, "POST", "{\"a\":1}", timeouts));
}

// The body has to be long enough for the server to stop partway through it.
Response with(Behaviour behaviour, int status = 200) {
    Response response = Response::json(status, R"({"long":"enough body to be cut in half"})");
    response.behaviour = behaviour;
    return response;
}

TEST(HttpExchangeTest, EachWayARequestEndsHasItsOwnKind) {
    struct Case {
        const char* name;
        Response response;
        HttpTimeouts timeouts;
        HttpOutcomeKind kind;
        bool headReceived;
    };
    // Only one limit is short in each time-out case, so it is clear which one ended the request:
    // 150 ms for the head of a stalled answer, and 150 ms for the trickling body, whose head has
    // already arrived. `headReceived` tells the two apart, as it does for the two lost
    // connections.
    const std::vector<Case> cases{
        {"an error status is an answer", Response::json(503, R"({"message":"busy"})"), {2000ms, {}},
         HttpOutcomeKind::answered, true},
        {"no answer at all", Response::stalled(), {150ms, {}}, HttpOutcomeKind::timedOut, false},
        {"a body that stops coming", with(Behaviour::trickle), {2000ms, 150ms}, HttpOutcomeKind::timedOut, true},
        {"a body cut off", with(Behaviour::truncate), {2000ms, {}}, HttpOutcomeKind::connectionLost, true},
        {"a connection closed unanswered", Response::dropped(), {2000ms, {}}, HttpOutcomeKind::connectionLost, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Server and exchange are new for each case, so the request count below starts from zero.
        LoopbackHttpServer server;
        ASSERT_TRUE(server.listen());
        server.respondAlways(c.response);
        HttpExchange exchange;
        const HttpOutcome outcome = post(exchange, server.baseUrl(), c.timeouts);
        EXPECT_EQ(outcome.kind, c.kind) << outcome.errorName().toStdString();
        EXPECT_EQ(outcome.headReceived, c.headReceived);
        // The body went out once, whatever became of the connection afterwards.
        EXPECT_EQ(server.requests().size(), 1);
        if (c.kind == HttpOutcomeKind::answered) {
            EXPECT_EQ(outcome.status, 503);
            EXPECT_EQ(outcome.body, R"({"message":"busy"})");
            EXPECT_EQ(outcome.contentType, "application/json");
            // Answered is not the same as succeeded: a 503 is a complete answer with its body, but
            // no success.
            EXPECT_FALSE(outcome.succeeded());
        } else {
            EXPECT_FALSE(outcome.errorText.isEmpty());
        }
    }
}

TEST(HttpExchangeTest, ARefusedPortIsUnreachable) {
    // Listening and closing again yields a port that was free a moment ago and has no listener
    // now, so the connection is refused at once instead of timing out.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QUrl nowhere(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
    probe.close();
    HttpExchange exchange;
    const HttpOutcome outcome = post(exchange, nowhere);
    EXPECT_EQ(outcome.kind, HttpOutcomeKind::unreachable);
    EXPECT_EQ(outcome.errorName(), "ConnectionRefusedError");
}

TEST(HttpExchangeTest, ARedirectIsHandedBackNotFollowed) {
    // 307 and 308 ask a client to repeat the same method and body at the new place, so following
    // them would pass on the whole request.
    for (const int status : {302, 307, 308}) {
        SCOPED_TRACE(status);
        LoopbackHttpServer elsewhere;
        ASSERT_TRUE(elsewhere.listen());
        // The second server would answer 200, so a followed redirect would show in the status as
        // well as in its request list.
        elsewhere.respondAlways(Response::json(200, "{}"));
        LoopbackHttpServer server;
        ASSERT_TRUE(server.listen());
        Response redirect = Response::text(status, "moved");
        redirect.headers.append({"Location", elsewhere.baseUrl().toString().toUtf8() + "/steal"});
        server.respondAlways(redirect);

        HttpExchange exchange;
        const HttpOutcome outcome = post(exchange, server.baseUrl());
        EXPECT_EQ(outcome.kind, HttpOutcomeKind::answered) << outcome.errorName().toStdString();
        EXPECT_EQ(outcome.status, status);
        EXPECT_EQ(server.requests().size(), 1);
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << "the key went to the host the redirect named";
    }
}

TEST(HttpExchangeTest, ClosingEndsWhatIsOutAsCancelledAndSendsNothingAfter) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(Response::stalled());
    HttpExchange exchange;
    // Fires while `post` waits below. 100 ms is far below the 5000 ms limit, so the end comes from
    // closing and not from a time-out.
    QTimer::singleShot(100, [&exchange] { exchange.close(); });
    const HttpOutcome outcome = post(exchange, server.baseUrl(), {5000ms, {}});
    EXPECT_EQ(outcome.kind, HttpOutcomeKind::cancelled);
    EXPECT_TRUE(exchange.isClosed());

    // The server would answer now, so a second cancelled outcome shows that the exchange stays
    // closed; the count of 1 shows that nothing was sent.
    server.respondAlways(Response::json(200, "{}"));
    EXPECT_EQ(post(exchange, server.baseUrl()).kind, HttpOutcomeKind::cancelled);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST(HttpExchangeTest, ARequestOutlivingItsExchangeEndsInsteadOfHanging) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(Response::stalled());
    auto exchange = std::make_unique<HttpExchange>();
    // Destroys the exchange while its request is out. The waiting task must still end, so it may
    // not depend on the exchange being alive.
    QTimer::singleShot(100, [&exchange] { exchange.reset(); });
    const HttpOutcome outcome = post(*exchange, server.baseUrl(), {5000ms, {}});
    EXPECT_EQ(outcome.kind, HttpOutcomeKind::cancelled);
    EXPECT_FALSE(exchange);
}

TEST(HttpExchangeTest, AMultipartUploadIsSentOnceAndAnswered) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(Response::json(201, R"({"text":"hi"})"));
    auto parts = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray(R"(form-data; name="file"; filename="a.wav")"));
    // `setBodyDevice` does not take ownership, so the device gets the multipart as its parent and
    // lives exactly as long as the upload that reads it.
    file.setBodyDevice(new SingleSendBody(QByteArray("RIFF....WAVE"), parts.get()));
    parts->append(file);

    HttpExchange exchange;
    // Ownership of the parts moves into the exchange, which has to keep them until the body has
    // been sent.
    const HttpOutcome outcome =
        TaskWaiter::wait(exchange.post(QNetworkRequest(server.baseUrl()), std::move(parts), {2000ms, 2000ms}));
    EXPECT_TRUE(outcome.succeeded());
    EXPECT_EQ(outcome.body, R"({"text":"hi"})");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().first().body.contains("RIFF....WAVE"));
}

}  // namespace
}  // namespace quillora
