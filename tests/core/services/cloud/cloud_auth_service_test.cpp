/*
 * Takes the sign-in service through codes, stored sessions, renewals and sign-outs against a
 * loopback server whose tables live in PostgreSQL. SignedInInstallation plays one device, with its
 * preferences, auth service and REST client, and restartAuth starts the service again over the
 * same preferences to show what was really stored. Failures are played by an interceptor that
 * answers in the server's place, or returns nullopt to let the server answer. Signals and timed
 * renewals need the event loop, so the tests wait through QSignalSpy, qWait or TaskWaiter and
 * never simply sleep.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "core/services/cloud/current_user_stream.h"
#include "core/services/cloud/cloud_auth_exception.h"
#include "core/services/cloud/cloud_session_store.h"
#include "core/services/cloud/pkce_pair.h"
#include "core/services/security/device_crypto_service.h"
#include "support/signed_in_installation.h"
#include "support/log_capture.h"

namespace quillora::test {
namespace {

const QString kAlice = QStringLiteral("alice@example.org");
const QString kBob = QStringLiteral("bob@example.org");

// Gives the message of the exception thrown, or a fixed text when there is none, so that a call
// which wrongly succeeds fails the comparison with a readable value. Anything not derived from
// std::exception passes through.
template <class F>
std::string failureOf(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "<no failure>";
}

// Everything the preferences file holds, as one text, to look for secrets in it.
QString preferencesText(const InMemoryPreferencesStore& preferences) {
    QString text;
    for (auto it = preferences.values.begin(); it != preferences.values.end(); ++it)
        text += it.key() + QLatin1Char('=') + it.value().toString() + QLatin1Char('\n');
    return text;
}

// Any failure counts as no, a lost connection as much as a refused token, so a false result says
// something about the token only while the server is answering.
bool canReadNotes(BackendClient& client) {
    try {
        TaskWaiter::wait(client.select(BackendSelect{"sync_notes", "id", std::nullopt, std::nullopt, true}));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

class CloudAuthServiceTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp keeps the test body from running, so without PostgreSQL each
        // test here fails with this error and never reaches its own steps.
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
    }
    LoopbackBackendServer server;
};

TEST_F(CloudAuthServiceTest, AnUnconfiguredBuildStaysInertAndSendsNothing) {
    struct Case {
        const char* url;
        const char* key;
    };
    const QString real = server.baseUrl().toString();
    // nullptr stands for the loopback server's real address. In those rows only the key can mark
    // the build as unconfigured, and a request sent by mistake would reach the server and be seen
    // in the last check.
    const Case cases[] = {{"https://your-project.backend.example", "loopback-anon-key"},
                          {nullptr, "sb_publishable_REPLACE_ME_0000000000000000000000"},
                          {nullptr, "your-anon-key"},
                          {nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url ? c.url : "real url") + " / " + c.key);
        InMemoryPreferencesStore preferences;
        CloudAuthService::Dependencies deps;
        deps.config = BackendConfig{QUrl(c.url ? QString::fromLatin1(c.url) : real), QString::fromLatin1(c.key)};
        deps.preferences = &preferences;
        deps.crypto = []() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
            co_return DeviceCryptoService::fromSecret("s");
        };
        CloudAuthService auth(std::move(deps));
        LogCapture log;
        TaskWaiter::wait(auth.initialize());
        // Compares the whole log, so any further line fails as well.
        EXPECT_EQ(log.lines, QStringList{"[CLOUD_AUTH] Supabase not configured, skipping init"});
        EXPECT_FALSE(auth.isInitialized());
        EXPECT_EQ(auth.currentUser(), std::nullopt);

        CurrentUserStream stream(auth);
        // The spies are attached after the stream is built, so it has to emit from the event loop
        // and not from its constructor. A listener gets one empty user and then the end, and is
        // not left waiting.
        QSignalSpy values(&stream, &CurrentUserStream::userChanged);
        QSignalSpy done(&stream, &CurrentUserStream::done);
        ASSERT_TRUE(done.wait(2000));
        ASSERT_EQ(values.size(), 1);
        EXPECT_EQ(values[0][0].value<std::optional<CloudUser>>(), std::nullopt);

        EXPECT_EQ(failureOf([&] { TaskWaiter::wait(auth.sendOtpCode(kAlice)); }), "CloudAuthService not initialized");
        EXPECT_EQ(failureOf([&] { TaskWaiter::wait(auth.verifyOtpCode(kAlice, "123456")); }),
                  "CloudAuthService not initialized");
        // Unlike the two calls above, signing out has to return without an error when there was
        // never a session.
        TaskWaiter::wait(auth.signOut());
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CloudAuthServiceTest, ACodeSignInGivesASealedSessionThatTheRestCallsUseAndARestartRestores) {
    SignedInInstallation device(server, "machine-1");
    // Opened after the installation has started, so the count below sees the second initialize
    // alone. It goes on collecting until the sign-in is done, and its lines are then searched for
    // secrets.
    LogCapture log;
    TaskWaiter::wait(device.auth->initialize());
    EXPECT_EQ(log.count("[CLOUD_AUTH] Supabase initialized"), 0) << "a second initialize did it again";

    CurrentUserStream stream(*device.auth);
    QSignalSpy values(&stream, &CurrentUserStream::userChanged);
    // The stream first tells the present state, here nobody, before any change.
    ASSERT_TRUE(values.wait(2000));
    EXPECT_EQ(values[0][0].value<std::optional<CloudUser>>(), std::nullopt);

    TaskWaiter::wait(device.auth->sendOtpCode(kAlice));
    const std::optional<QString> code = server.signIn().lastCode(kAlice);
    ASSERT_TRUE(code);
    // The challenge sent is the one of the verifier kept (sealed) on this device.
    CloudSessionStore store(*device.preferences, [&]() -> QCoro::Task<std::shared_ptr<DeviceCryptoService>> {
        co_return DeviceCryptoService::fromSecret(device.deviceSecret);
    });
    // This second store opens the same preferences with the same device secret, so it can read
    // what the service sealed.
    const auto verifier = TaskWaiter::wait(store.loadCodeVerifier());
    ASSERT_TRUE(verifier);
    // 43 characters is the shortest verifier PKCE allows, and what 32 bytes come to in base64url
    // without padding.
    EXPECT_GE(verifier->size(), 43);
    EXPECT_EQ(server.signIn().lastChallenge(kAlice), PkcePair::challengeOf(*verifier));
    EXPECT_FALSE(preferencesText(*device.preferences).contains(*verifier));

    TaskWaiter::wait(device.auth->verifyOtpCode(kAlice, *code));
    const CloudUser alice{server.signIn().userIdOf(kAlice), kAlice};
    EXPECT_EQ(device.auth->currentUser(), alice);
    // The change may already have arrived while verifyOtpCode was awaited. Waiting regardless
    // would then run into the timeout for a signal that is past.
    ASSERT_TRUE(values.size() == 2 || values.wait(2000));
    EXPECT_EQ(values[1][0].value<std::optional<CloudUser>>(), alice);
    EXPECT_TRUE(canReadNotes(*device.client));

    const QString access = device.auth->accessToken();
    const auto stored = TaskWaiter::wait(store.loadSession());
    // The refresh token is taken from the opened session; without it the searches below would have
    // nothing to look for.
    ASSERT_TRUE(stored);
    const QString file = preferencesText(*device.preferences);
    EXPECT_FALSE(file.contains(access));
    EXPECT_FALSE(file.contains(stored->refreshToken));
    EXPECT_FALSE(file.contains(*code));
    for (const QString& line : log.lines) {
        EXPECT_FALSE(line.contains(*code)) << line.toStdString();
        EXPECT_FALSE(line.contains(access)) << line.toStdString();
        EXPECT_FALSE(line.contains(stored->refreshToken)) << line.toStdString();
    }

    device.restartAuth();
    EXPECT_EQ(device.auth->currentUser(), alice);
    // The same token and no refresh at the server show that the session was read back from the
    // preferences and not fetched anew.
    EXPECT_EQ(device.auth->accessToken(), access);
    EXPECT_TRUE(canReadNotes(*device.client));
    EXPECT_EQ(server.signIn().refreshes(), 0);

    // The same preferences file on another installation opens to nothing.
    LogCapture foreignLog;
    // Shares the first device's preferences but has another secret, so the sealed session cannot
    // be opened. That has to end as signed out with one line in the log, not as an error at the
    // start.
    SignedInInstallation copy(server, "machine-2", device.preferences, "another device secret");
    EXPECT_EQ(copy.auth->currentUser(), std::nullopt);
    EXPECT_EQ(foreignLog.count("[CLOUD_AUTH] The stored session does not open on this device"), 1);
}

TEST_F(CloudAuthServiceTest, WrongExpiredAndMalformedSignInsGiveTheServersMessage) {
    SignedInInstallation device(server, "machine-1");
    EXPECT_EQ(failureOf([&] { TaskWaiter::wait(device.auth->sendOtpCode("not-an-address")); }),
              "Unable to validate email address: invalid format");

    TaskWaiter::wait(device.auth->sendOtpCode(kAlice));
    const QString code = *server.signIn().lastCode(kAlice);
    // Picks a code sure to differ from the real one: "000000", or "111111" if the server happened
    // to send just that.
    const QString wrong = code == "000000" ? "111111" : "000000";
    EXPECT_EQ(failureOf([&] { TaskWaiter::wait(device.auth->verifyOtpCode(kAlice, wrong)); }),
              "Token has expired or is invalid");
    EXPECT_EQ(device.auth->currentUser(), std::nullopt);

    // Codes sent from here on have run out as soon as they are issued. The user sees the same
    // message as for a wrong code.
    server.signIn().setCodeLifetime(0);
    TaskWaiter::wait(device.auth->sendOtpCode(kAlice));
    const QString expired = *server.signIn().lastCode(kAlice);
    EXPECT_EQ(failureOf([&] { TaskWaiter::wait(device.auth->verifyOtpCode(kAlice, expired)); }),
              "Token has expired or is invalid");

    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        // A success status without any tokens must not count as a sign-in.
        if (r.path().endsWith("/auth/v1/verify")) return LoopbackHttpServer::Response::json(200, R"({"user":{}})");
        if (r.path().endsWith("/auth/v1/otp")) return LoopbackHttpServer::Response::dropped();
        return std::nullopt;
    });
    EXPECT_EQ(failureOf([&] { TaskWaiter::wait(device.auth->verifyOtpCode(kAlice, "123456")); }),
              "The sign-in server answered without a session");
    // rfind with position 0 asks whether the text starts with this prefix; what follows comes from
    // the network layer and is not fixed.
    EXPECT_EQ(failureOf([&] { TaskWaiter::wait(device.auth->sendOtpCode(kAlice)); }).rfind("Could not reach the sign-in server: ", 0),
              0u);
    EXPECT_EQ(device.auth->currentUser(), std::nullopt);
}

// A token answer whose expiry overflows would leave a session due for renewal at once,
// again and again: it holds no session, and nothing is renewed.
TEST_F(CloudAuthServiceTest, ASignInWhoseExpiryNoClockCanShowHoldsNoSession) {
    SignedInInstallation device(server, "machine-1");
    // 1e18 seconds would be 1e21 milliseconds, far above the 9.2e18 or so that 64 bits hold; 1e300
    // does not fit even as seconds; -60 would have the token run out before it arrived.
    for (const char* lifetime : {"1e18", "1e300", "-60"}) {
        SCOPED_TRACE(lifetime);
        // The lifetime is pasted in as a bare JSON number, so the service's own parsing has to
        // deal with its size.
        const QByteArray answer = QByteArray(R"({"access_token":"a","refresh_token":"r","token_type":"bearer","expires_in":)") +
                                  lifetime + R"(,"user":{"id":"u1","email":"alice@example.com"}})";
        server.setInterceptor([answer](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
            if (r.path().endsWith("/auth/v1/verify")) return LoopbackHttpServer::Response::json(200, answer);
            return std::nullopt;
        });
        EXPECT_EQ(failureOf([&] { TaskWaiter::wait(device.auth->verifyOtpCode(kAlice, "123456")); }),
                  "The sign-in server answered without a session");
        EXPECT_EQ(device.auth->currentUser(), std::nullopt);
    }
    // Counted after all three answers: none of them may have set off a renewal.
    EXPECT_EQ(server.signIn().refreshes(), 0);
}

TEST_F(CloudAuthServiceTest, AnAccessTokenIsRenewedBeforeItRunsOutAndAtAStartAfterItRanOut) {
    // Set before the sign-in, as the token issued there has to be a short-lived one already.
    server.signIn().setAccessTokenLifetime(2);
    SignedInInstallation device(server, "machine-1");
    device.signIn(kAlice);
    const QString first = device.auth->accessToken();

    // Running: renewed halfway through its two seconds, so the REST calls never meet it expired.
    QSignalSpy renewed(device.auth.get(), &CloudAuthService::sessionRefreshed);
    ASSERT_TRUE(renewed.wait(4000));
    EXPECT_NE(device.auth->accessToken(), first);
    // The renewal came about 1 s in, so after another 1.5 s some 2.5 s have passed and the first
    // token's 2 s are over. A read that succeeds now must be using a later token.
    QTest::qWait(1500);  // the first token has run out by now
    EXPECT_TRUE(canReadNotes(*device.client));
    EXPECT_EQ(device.auth->currentUser()->email, kAlice);

    // Stored with a token that runs out within the renewal margin: renewed by initialize.
    const int before = server.signIn().refreshes();
    // Both the count and the token are noted just before the restart, so exactly one renewal can
    // be laid to initialize.
    const QString stale = device.auth->accessToken();
    device.restartAuth();
    EXPECT_EQ(server.signIn().refreshes(), before + 1);
    EXPECT_NE(device.auth->accessToken(), stale);
    EXPECT_TRUE(canReadNotes(*device.client));

    // Closed until the stored token has run out for certain: the start renews it first.
    const QString expired = device.auth->accessToken();
    // restartAuth alone would leave the stored token no time to run out. The parts are therefore
    // taken down here, the auth service last; with it gone nothing renews the token during the 2.2
    // s wait, which is longer than its 2 s life.
    device.engine.reset();
    device.keys.reset();
    device.client.reset();
    device.auth.reset();
    QTest::qWait(2200);
    const int beforeStart = server.signIn().refreshes();
    device.restartAuth();
    EXPECT_EQ(server.signIn().refreshes(), beforeStart + 1);
    EXPECT_NE(device.auth->accessToken(), expired);
    EXPECT_EQ(device.auth->currentUser()->email, kAlice);
    EXPECT_TRUE(canReadNotes(*device.client));
}

TEST_F(CloudAuthServiceTest, ARenewalCutOffByTheNetworkKeepsTheSessionAndARefusedOneSignsOut) {
    SignedInInstallation device(server, "machine-1");
    device.signIn(kAlice);
    // Captured by reference, so clearing it later lets the token requests through without a new
    // interceptor.
    bool cutOff = true;
    server.setInterceptor([&cutOff](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (cutOff && r.path().endsWith("/auth/v1/token")) return LoopbackHttpServer::Response::dropped();
        return std::nullopt;
    });
    // Opened after the sign-in. The single change expected at the end therefore also shows that
    // the renewal cut off by the network announced nothing.
    QSignalSpy changes(device.auth.get(), &CloudAuthSession::authStateChanged);
    {
        LogCapture log;
        // refreshSession returns false here and for a refusal alike. What tells them apart is the
        // user, who stays signed in when the server was merely out of reach.
        EXPECT_FALSE(TaskWaiter::wait(device.auth->refreshSession()));
        EXPECT_EQ(log.count("[CLOUD_AUTH] Temporary auth network error: Could not reach the sign-in server"), 1);
        EXPECT_EQ(device.auth->currentUser()->email, kAlice);
    }
    cutOff = false;
    // Ends the account's sessions at the server, so the next renewal gets an answer, and that
    // answer is a refusal.
    server.signIn().revokeAllOf(kAlice);
    bool switched = false;
    device.auth->setAccountSwitchHandler([&switched]() -> QCoro::Task<void> {
        switched = true;
        co_return;
    });
    LogCapture log;
    EXPECT_FALSE(TaskWaiter::wait(device.auth->refreshSession()));
    EXPECT_EQ(log.count("[CLOUD_AUTH] Session renewal refused, signed out: Invalid Refresh Token"), 1);
    EXPECT_EQ(device.auth->currentUser(), std::nullopt);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0][0].value<std::optional<CloudUser>>(), std::nullopt);
    // Not a sign-out by the user: the same account coming back finds its sync state.
    EXPECT_FALSE(switched);
    // The refused session must be gone from the preferences too, or a restart would bring it back.
    device.restartAuth();
    EXPECT_EQ(device.auth->currentUser(), std::nullopt);
}

TEST_F(CloudAuthServiceTest, SigningOutEndsTheSessionHereAndAtTheServerEvenWhenTheServerFails) {
    // Each round uses a machine of its own, and the outcome on the device has to be the same in
    // both. Only the log and the server's view of the old token may differ.
    for (const bool serverFails : {false, true}) {
        SCOPED_TRACE(serverFails ? "server fails" : "server answers");
        SignedInInstallation device(server, serverFails ? "machine-2" : "machine-1");
        device.signIn(kAlice);
        // Kept from before the sign-out, as the service gives out an empty token afterwards.
        const QString token = device.auth->accessToken();
        int switches = 0;
        device.auth->setAccountSwitchHandler([&switches]() -> QCoro::Task<void> {
            ++switches;
            co_return;
        });
        server.setInterceptor([serverFails](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
            if (serverFails && r.path().endsWith("/auth/v1/logout"))
                return LoopbackHttpServer::Response::json(500, R"({"msg":"Database error"})");
            return std::nullopt;
        });
        QSignalSpy changes(device.auth.get(), &CloudAuthSession::authStateChanged);
        LogCapture log;
        TaskWaiter::wait(device.auth->signOut());
        EXPECT_EQ(device.auth->currentUser(), std::nullopt);
        EXPECT_EQ(device.auth->accessToken(), QString());
        // A sign-out asked for by the user runs the handler once, even when the server fails; a
        // session refused by the server does not run it.
        EXPECT_EQ(switches, 1);
        ASSERT_EQ(changes.size(), 1);
        EXPECT_EQ(changes[0][0].value<std::optional<CloudUser>>(), std::nullopt);
        EXPECT_FALSE(device.preferences->contains(CloudSessionStore::sessionKey));
        EXPECT_EQ(log.count("[CLOUD_AUTH] signOut failed: Database error"), serverFails ? 1 : 0);
        // A server that took the sign-out no longer takes the token.
        BackendClient stale(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey},
                            [&]() -> std::optional<BackendSession> { return BackendSession{"x", token}; });
        // This client carries the old token on its own, so the device forgetting it changes
        // nothing here. The token still reads notes exactly when the logout failed, since the
        // server never ended that session.
        EXPECT_EQ(canReadNotes(stale), serverFails);
        device.restartAuth();
        EXPECT_EQ(device.auth->currentUser(), std::nullopt);
        // The server lives on into the next round, whose sign-in should not pass through this
        // round's interceptor.
        server.setInterceptor({});
    }
}

TEST_F(CloudAuthServiceTest, OnlyAnotherAccountSigningInClearsThePreviousAccountsState) {
    SignedInInstallation device(server, "machine-1");
    int switches = 0;
    const auto count = [&switches]() -> QCoro::Task<void> {
        ++switches;
        co_return;
    };
    device.auth->setAccountSwitchHandler(count);
    device.signIn(kAlice);
    EXPECT_EQ(switches, 0) << "the first account on a device has nothing to clear";
    server.signIn().revokeAllOf(kAlice);
    // The renewal is refused because of the revocation, which signs the device out without running
    // the handler. The account's state therefore stays for the sign-in that follows.
    TaskWaiter::wait(device.auth->refreshSession());  // signed out by the server
    device.signIn(kAlice);
    EXPECT_EQ(switches, 0) << "the same account came back";
    server.signIn().revokeAllOf(kAlice);
    TaskWaiter::wait(device.auth->refreshSession());
    // The restart comes before the other account signs in, so the previous account has to be known
    // from what was stored, not from the old service's memory. The new service has no handler yet,
    // so it is set again.
    device.restartAuth();
    device.auth->setAccountSwitchHandler(count);
    device.signIn(kBob);
    // One call over the whole test: neither the first sign-in nor the return of the same account
    // added to it.
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(device.auth->currentUser()->email, kBob);
}

}  // namespace
}  // namespace quillora::test
