// Connection kinds from the connectivity facility, and reachability of a server.
#include "core/helpers/network_service.h"

#include <QTcpServer>
#include <gtest/gtest.h>

#include "servers/loopback_http_server.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

// Stands in for the system's connectivity query: a test sets kinds to choose the answer and reads
// asked to learn how often the service came for it.
class FixedConnectivity : public ConnectivityChecker {
public:
    QList<ConnectionKind> currentKinds() override {
        ++asked;
        return kinds;
    }
    QList<ConnectionKind> kinds;
    int asked = 0;
};

// A port on which nothing listens: taken, then freed again.
quint16 deadPort() {
    QTcpServer probe;
    // No port is given, so the system picks a free one.
    probe.listen(QHostAddress::LocalHost);
    // Read before close(), because a server that no longer listens reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace

TEST(NetworkServiceTest, ConnectionKindsTable) {
    struct Case {
        QList<ConnectionKind> kinds;
        bool wifi, mobile;
    };
    // Wi-Fi and mobile are judged independently, so both can hold at once. Ethernet is neither,
    // and an additional kind such as other does not hide the Wi-Fi beside it.
    const QList<Case> cases = {
        {{}, false, false},
        {{ConnectionKind::wifi}, true, false},
        {{ConnectionKind::mobile}, false, true},
        {{ConnectionKind::wifi, ConnectionKind::mobile}, true, true},
        {{ConnectionKind::ethernet}, false, false},
        {{ConnectionKind::other, ConnectionKind::wifi}, true, false},
    };
    // The test keeps its own pointer to the checker, so it can change the kinds after the service
    // has been built.
    auto checker = std::make_shared<FixedConnectivity>();
    NetworkService network(checker);
    for (const Case& c : cases) {
        checker->kinds = c.kinds;
        EXPECT_EQ(network.isOnWifi(), c.wifi);
        EXPECT_EQ(network.isOnMobileData(), c.mobile);
    }
    // Two questions for each of the 6 rows make 12. A service that cached its answer would ask
    // less often.
    EXPECT_EQ(checker->asked, 2 * cases.size()) << "each call asks afresh";
}

TEST(NetworkServiceTest, TheSystemCheckerAnswersWithoutFailing) {
    NetworkService network;
    // The true answer depends on the machine running the test, so only a repeated call giving the
    // same result is checked.
    const bool wifi = network.isOnWifi();
    const bool mobile = network.isOnMobileData();
    EXPECT_EQ(network.isOnWifi(), wifi);
    EXPECT_EQ(network.isOnMobileData(), mobile);
}

TEST(NetworkServiceTest, AServerThatAnswersIsReachableWhateverItsStatus) {
    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    // This checker reports no connection kinds at all, and the server still counts as reachable:
    // the request decides, not the kind.
    NetworkService network(std::make_shared<FixedConnectivity>());
    for (int status : {200, 204, 301, 404, 500, 503}) {
        server.respondAlways(LoopbackHttpServer::Response::text(status, "x"));
        EXPECT_TRUE(awaitTask(network.canReach(server.baseUrl()))) << status;
    }
    // Keeps last() below from being called on an empty list.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().last().method, QByteArray("HEAD"));
}

TEST(NetworkServiceTest, DeadSilentOrMalformedTargetsAreUnreachable) {
    NetworkService network(std::make_shared<FixedConnectivity>());
    const QUrl dead(QStringLiteral("http://127.0.0.1:%1/").arg(deadPort()));
    EXPECT_FALSE(awaitTask(network.canReach(dead)));

    LoopbackHttpServer server;
    ASSERT_TRUE(server.listen());
    server.respondAlways(LoopbackHttpServer::Response::stalled());
    // A stalled server accepts the connection but does not answer, so only the time limit ends the
    // wait; 300 ms keeps the test short.
    EXPECT_FALSE(awaitTask(network.canReach(server.baseUrl(), std::chrono::milliseconds(300))));
    server.respondAlways(LoopbackHttpServer::Response::dropped());
    EXPECT_FALSE(awaitTask(network.canReach(server.baseUrl())));

    // A scheme other than HTTP and a text that is no usable address give a plain false, not an
    // exception.
    EXPECT_FALSE(awaitTask(network.canReach(QUrl(QStringLiteral("ftp://127.0.0.1/")))));
    EXPECT_FALSE(awaitTask(network.canReach(QUrl(QStringLiteral("not a url")))));
}

}  // namespace quillora::test
