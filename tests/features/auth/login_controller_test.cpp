/*
 * Drives the login controller through its two steps, address and then code, against a loopback
 * backend that keeps its state in PostgreSQL. The tests wait for a send or verify to end, then
 * read the error text, the step and the remembered address. A code is accepted only after a send
 * has remembered an address, so the sign-in test sends before it expects success. The unconfigured
 * build runs on an offline provider instead, and the digit filter is a plain static call.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/providers/offline_cloud_auth.h"
#include "features/auth/login_controller.h"
#include "support/signed_in_installation.h"

namespace quillora::test {
namespace {

class LoginControllerTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // server without its tables.
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
    }
    LoopbackBackendServer server;
};

TEST_F(LoginControllerTest, AnAddressWithoutAnAtIsRefusedWithoutACallAndBlanksAreTrimmed) {
    SignedInInstallation device(server, "machine-1");
    LoginController login(*device.auth, true);
    for (const char* bad : {"", "   ", "alice.example.org"}) {
        TaskWaiter::wait(login._sendCode(bad));
        EXPECT_EQ(login.errorText(), "Please enter a valid email") << bad;
    }
    EXPECT_TRUE(server.requests().isEmpty());
    TaskWaiter::wait(login._sendCode("  alice@example.org \t"));
    EXPECT_EQ(login.errorText(), "");
    EXPECT_TRUE(login.codeStep());
    EXPECT_EQ(login.sentTo(), "alice@example.org");
    EXPECT_TRUE(server.signIn().lastCode("alice@example.org"));
}

TEST_F(LoginControllerTest, ShortAndWrongCodesKeepTheCodeStepAndTheRightOneSignsIn) {
    SignedInInstallation device(server, "machine-1");
    LoginController login(*device.auth, true);
    QSignalSpy done(&login, &LoginController::signedIn);
    TaskWaiter::wait(login._verifyCode("123456"));
    EXPECT_EQ(login.errorText(), "Enter the code from the email") << "no address was remembered";

    TaskWaiter::wait(login._sendCode("alice@example.org"));
    const QString code = *server.signIn().lastCode("alice@example.org");
    TaskWaiter::wait(login._verifyCode("12345"));
    EXPECT_EQ(login.errorText(), "Enter the code from the email");
    // A fixed wrong code could by chance be the one just issued, so when that is 999999 the test
    // types 999998 instead.
    TaskWaiter::wait(login._verifyCode(code == "999999" ? "999998" : "999999"));
    // The server's own words ("Token has expired or is invalid") stay in the log.
    EXPECT_EQ(login.errorText(), "The code is wrong or has expired.");
    EXPECT_FALSE(login.verifying());
    EXPECT_TRUE(login.codeStep());
    EXPECT_EQ(done.size(), 0);

    // Blanks around the code, as left by pasting, must not count against it.
    TaskWaiter::wait(login._verifyCode(" " + code + " "));
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(device.auth->currentUser()->email, "alice@example.org");
}

TEST_F(LoginControllerTest, ADifferentAddressGoesBackToTheFirstStep) {
    SignedInInstallation device(server, "machine-1");
    LoginController login(*device.auth, true);
    TaskWaiter::wait(login._sendCode("alice@example.org"));
    // One digit is too short and leaves an error text, which useDifferentEmail() must clear along
    // with the address.
    TaskWaiter::wait(login._verifyCode("1"));
    ASSERT_FALSE(login.errorText().isEmpty());
    login.useDifferentEmail();
    EXPECT_FALSE(login.codeStep());
    EXPECT_EQ(login.sentTo(), "");
    EXPECT_EQ(login.errorText(), "");
}

TEST_F(LoginControllerTest, AnUnconfiguredBuildDisablesSendingAndSaysWhyWhenAskedAnyway) {
    OfflineCloudAuth offline;
    LoginController login(offline, false);
    EXPECT_FALSE(login.emailEnabled());
    EXPECT_FALSE(login.sendEnabled());
    TaskWaiter::wait(login._sendCode("alice@example.org"));
    EXPECT_EQ(login.errorText(), "Cloud login is not configured in this build.");
    EXPECT_FALSE(login.codeStep());
}

TEST(LoginCodeFilterTest, KeepsAtMostTenDigits) {
    EXPECT_EQ(LoginController::filterCode("12a3-45 6"), "123456");
    // Eleven digits go in and the last one, the 1, is dropped.
    EXPECT_EQ(LoginController::filterCode("12345678901"), "1234567890");
    EXPECT_EQ(LoginController::filterCode("abc"), "");
}

}  // namespace
}  // namespace quillora::test
