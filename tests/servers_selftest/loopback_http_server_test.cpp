/*
 * Checks the loopback HTTP server through a real `QNetworkAccessManager`: what it records of a
 * request, and what a client sees when an answer is cut off or never comes. Each test starts its
 * own server, sets the answer before it sends, and waits for `finished` with a `QSignalSpy`, whose
 * `wait` runs the event loop that the transfer needs.
 */
#include "servers/loopback_http_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <gtest/gtest.h>

using quillora::test::LoopbackHttpServer;

namespace {

QNetworkReply* post(QNetworkAccessManager& nam, const QUrl& url, const QByteArray& body) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    request.setRawHeader("Authorization", "Bearer t");
    return nam.post(request, body);
}

TEST(LoopbackHttpServer, RecordsTheRequestAndAnswers) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(LoopbackHttpServer::Response::json(201, R"({"ok":true})"));
    QNetworkAccessManager nam;
    QNetworkReply* reply = post(nam, QUrl(server.baseUrl().toString() + "/v1/x?y=1"), R"({"a":1})");
    // The spy is attached before the event loop runs again, so `finished` cannot slip by unseen.
    QSignalSpy done(reply, &QNetworkReply::finished);
    // An assertion, not an expectation, because the status and body below mean nothing until the
    // reply has finished.
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    EXPECT_EQ(reply->readAll(), QByteArray(R"({"ok":true})"));
    ASSERT_EQ(server.requests().size(), 1);
    const auto& r = server.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path(), "/v1/x");
    // `target` keeps the query that `path()` leaves out.
    EXPECT_EQ(r.target, "/v1/x?y=1");
    // The header was sent as "Authorization", so this also checks that the case of a name does not
    // matter.
    EXPECT_EQ(r.header("authorization"), "Bearer t");
    EXPECT_EQ(r.body, R"({"a":1})");
    reply->deleteLater();
}

TEST(LoopbackHttpServer, DroppedAndTruncatedAnswersAreErrors) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    QNetworkAccessManager nam;
    for (auto behaviour : {LoopbackHttpServer::Behaviour::drop, LoopbackHttpServer::Behaviour::truncate}) {
        LoopbackHttpServer::Response response = LoopbackHttpServer::Response::json(200, QByteArray(2000, 'x'));
        response.behaviour = behaviour;
        server.respondAlways(response);
        QNetworkReply* reply = post(nam, server.baseUrl(), "{}");
        QSignalSpy done(reply, &QNetworkReply::finished);
        ASSERT_TRUE(done.wait(5000));
        // The test asks only that there is an error, not which one, so the two behaviours may fail
        // in different ways.
        EXPECT_NE(reply->error(), QNetworkReply::NoError);
        reply->deleteLater();
    }
}

TEST(LoopbackHttpServer, StalledAnswerNeverFinishesBeforeTheClientGivesUp) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(LoopbackHttpServer::Response::stalled());
    QNetworkAccessManager nam;
    QNetworkRequest request(server.baseUrl());
    // The client gives up after 300 ms, well within the 5000 ms wait below, so `finished` comes
    // from its own timeout, which Qt reports as a cancelled operation.
    request.setTransferTimeout(300);
    QNetworkReply* reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    // The request did arrive, so the timeout came from the missing answer and not from a failed
    // connection.
    EXPECT_EQ(server.requests().size(), 1);
    reply->deleteLater();
}

}  // namespace
