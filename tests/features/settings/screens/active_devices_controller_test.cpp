#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "features/settings/screens/active_devices_controller.h"
#include "support/signed_in_installation.h"

namespace quillora::test {
namespace {

SyncDeviceSlot slotOf(const char* id, std::optional<QString> label, std::optional<QString> platform) {
    return SyncDeviceSlot{QString::fromLatin1(id), std::move(label), std::move(platform), QDateTime(), QDateTime()};
}

TEST(ActiveDevicesNamingTest, NamesAndIconsFallBackInOrder) {
    struct Case {
        SyncDeviceSlot slot;
        const char* name;
        const char* icon;
    };
    const Case cases[] = {
        {slotOf("hw-1234567890", QString("Work laptop"), QString("windows")), "Work laptop", "computer"},
        {slotOf("hw-1234567890", std::nullopt, QString("Windows")), "Windows", "computer"},
        {slotOf("abcdefghij", QString("   "), std::nullopt), "abcdef", "devices"},
        {slotOf("abc", std::nullopt, QString("  ")), "abc", "devices"},
        {slotOf("x1", QString(" Phone "), QString("iOS")), "Phone", "smartphone"},
        {slotOf("x2", std::nullopt, QString("android")), "android", "smartphone"},
        {slotOf("x3", std::nullopt, QString("macOS")), "macOS", "computer"},
        {slotOf("x4", std::nullopt, QString("Linux")), "Linux", "computer"},
        {slotOf("x5", std::nullopt, QString("web")), "web", "devices"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ActiveDevicesController::labelFor(c.slot), c.name);
        EXPECT_EQ(ActiveDevicesController::iconFor(c.slot.platform), c.icon) << c.name;
    }
}

TEST(ActiveDevicesNamingTest, TimesShowInLocalTimeToTheMinute) {
    const QDateTime local(QDate(2026, 3, 1), QTime(9, 5, 42), Qt::LocalTime);
    EXPECT_EQ(ActiveDevicesController::timeText(local.toUTC()), "2026-03-01 09:05");
}

class ActiveDevicesControllerTest : public ::testing::Test {
protected:
    // The backend's tables in PostgreSQL, so the schema's own policies meet the client.
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.keepStateInPostgres(&error)) << error.toStdString();
        ASSERT_TRUE(server.listen());
    }
    LoopbackBackendServer server;
};

TEST_F(ActiveDevicesControllerTest, ListsNewestFirstAndAFailedReleaseLeavesTheList) {
    SignedInInstallation here(server, "machine-1");
    SignedInInstallation other(server, "machine-2");
    here.signIn("alice@example.org");
    other.signIn("alice@example.org");
    TaskWaiter::wait(here.keys->setupNewKey("twelve chars"));
    TaskWaiter::wait(other.keys->unlockWithPassphrase("twelve chars"));

    ActiveDevicesController devices(here.keys.get(), *here.settings);
    QAbstractItemModelTester tester(&devices, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(devices.loading());
    TaskWaiter::wait(devices._load());
    EXPECT_FALSE(devices.loading());
    ASSERT_EQ(devices.rowCount(), 2);
    // The second device claimed last.
    EXPECT_FALSE(devices.data(devices.index(0), ActiveDevicesController::ThisDeviceRole).toBool());
    EXPECT_TRUE(devices.data(devices.index(1), ActiveDevicesController::ThisDeviceRole).toBool());
    EXPECT_EQ(devices.data(devices.index(0), ActiveDevicesController::NameRole).toString(), "Windows");
    EXPECT_TRUE(devices.data(devices.index(0), ActiveDevicesController::LastSeenRole).toString().startsWith("Last seen 20"));
    EXPECT_EQ(devices.confirmBody(0),
              "Windows will stop syncing until it is unlocked again with the passphrase. Local notes on that device stay intact.");

    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.path().endsWith("/rpc/release_sync_device")) return LoopbackHttpServer::Response::dropped();
        return std::nullopt;
    });
    QSignalSpy said(&devices, &ActiveDevicesController::message);
    TaskWaiter::wait(devices._deactivate(0));
    ASSERT_EQ(said.size(), 1);
    EXPECT_EQ(said[0][0].toString(), "Could not deactivate the device. Try again.");
    EXPECT_EQ(said[0][1].toString(), "warning");
    EXPECT_EQ(devices.rowCount(), 2);
    server.setInterceptor({});

    // Releasing the other device leaves this one's key alone.
    TaskWaiter::wait(devices._deactivate(0));
    EXPECT_EQ(said.last().at(0).toString(), "Device deactivated.");
    EXPECT_EQ(devices.rowCount(), 1);
    EXPECT_TRUE(TaskWaiter::wait(here.keys->loadFromKeychain()));
}

TEST_F(ActiveDevicesControllerTest, AFailingListShowsTheEmptyList) {
    SignedInInstallation here(server, "machine-1");
    here.signIn("alice@example.org");
    server.setInterceptor([](const LoopbackHttpServer::Request& r) -> std::optional<LoopbackHttpServer::Response> {
        if (r.path().endsWith("/sync_devices")) return LoopbackHttpServer::Response::json(500, R"({"message":"down"})");
        return std::nullopt;
    });
    ActiveDevicesController devices(here.keys.get(), *here.settings);
    TaskWaiter::wait(devices._load());
    EXPECT_FALSE(devices.loading());
    EXPECT_EQ(devices.count(), 0);
}

}  // namespace
}  // namespace quillora::test
