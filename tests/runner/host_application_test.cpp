/*
 * Checks how the runner hands its command line to the application, when the main window may
 * appear, and which platform plugins are registered. The window tests build a host, start it with
 * a missing or a quiet application library, and follow the window's visibility as show requests
 * and child items arrive. The plugin test passes a recording registry through
 * registerPlatformPlugins and compares the names asked for with the plugin table.
 */
#include "host_application.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "platform_plugins.h"

namespace quillora::test {
namespace {

TEST(HostApplicationTest, EntrypointArgumentsDropOnlyTheProgramName) {
    char program[] = "/opt/quillora/quillora";
    char tray[] = "--tray";
    char empty[] = "";
    char other[] = "x y";
    // The list ends in a null pointer as in main, and the count of 4 leaves it out. The empty
    // argument must be kept, since dropping it would shift those after it.
    char* argv[] = {program, tray, empty, other, nullptr};
    EXPECT_EQ(HostApplication::entrypointArguments(4, argv), (std::vector<std::string>{"--tray", "", "x y"}));
    EXPECT_TRUE(HostApplication::entrypointArguments(1, argv).empty());
}

TEST(HostApplicationTest, MainWindowStartsHiddenAtItsInitialGeometry) {
    HostApplication host(QStringLiteral("/nonexistent/app"));
    EXPECT_EQ(host.window().title(), QStringLiteral("quillora"));
    EXPECT_EQ(host.window().geometry(), QRect(10, 10, 1280, 720));
    EXPECT_FALSE(host.window().isVisible());
}

TEST(HostApplicationTest, MissingApplicationLibraryFailsWithoutShowingTheWindow) {
    HostApplication host(QStringLiteral("/nonexistent/app"));
    // The library is looked for only in start: constructing the host with the same path works, and
    // the failure is reported as exit code 1.
    EXPECT_EQ(host.start({"--tray"}), 1);
    EXPECT_FALSE(host.window().isVisible());
}

// The window is the application's to show: a started runner leaves it hidden (with --tray
// and without), and a request to show it before the application put its view in it waits
// until it has, so that its first frame is never an empty window.
TEST(HostApplicationTest, TheWindowIsShownOnlyOnceTheApplicationHasFilledIt) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{}, std::vector<std::string>{"--tray"}}) {
        const std::string what = arguments.empty() ? "without --tray" : "with --tray";
        HostApplication host(QStringLiteral(QUILLORA_QUIET_APP));
        ASSERT_EQ(host.start(arguments), 0) << what;
        QCoreApplication::processEvents();
        EXPECT_FALSE(host.window().isVisible()) << what;

        // True means the request was accepted, not that the window is visible: with no content
        // yet, it is held back.
        EXPECT_TRUE(host.showWindow()) << what;
        QCoreApplication::processEvents();
        EXPECT_FALSE(host.window().isVisible()) << "shown empty " << what;

        // Declared after host, so it is destroyed before the window it sits in.
        auto view = std::make_unique<QQuickItem>();
        view->setParentItem(host.window().contentItem());
        // No events are processed in between, so adding the child must itself carry out the held
        // request.
        EXPECT_TRUE(host.window().isVisible()) << "the request was dropped " << what;
        host.window().hide();
        // Filled, a request shows it at once, and the earlier one is not carried out again.
        auto another = std::make_unique<QQuickItem>();
        // A second child after hide would show the window again if the earlier request were still
        // pending.
        another->setParentItem(host.window().contentItem());
        EXPECT_FALSE(host.window().isVisible()) << what;
        EXPECT_TRUE(host.showWindow());
        EXPECT_TRUE(host.window().isVisible()) << what;
    }
}

// Acts as registry and registrar at once, returning itself for each plugin. Since name_ is
// overwritten by each request, name() is right only until the next one.
class RecordingRegistry : public PluginRegistry, public PluginRegistrar {
public:
    PluginRegistrar& registrarForPlugin(const std::string& name) override {
        requested.push_back(name);
        name_ = name;
        return *this;
    }
    const std::string& name() const override { return name_; }
    NativeMessenger& messenger() override { return messenger_; }

    std::vector<std::string> requested;

private:
    std::string name_;
    HostMessenger messenger_;
};

TEST(PlatformPluginsTest, EveryFacilityGetsOneRegistrarInTheFixedOrder) {
    RecordingRegistry registry;
    registerPlatformPlugins(registry);
    std::vector<std::string> expected;
    for (const auto& plugin : platformPlugins()) expected.emplace_back(plugin.registrarName);
    EXPECT_EQ(registry.requested, expected);
    // The expected names come from the same table as the registrations, so a change there would
    // pass the comparison above. The fixed count and the names at three positions pin the table
    // itself.
    ASSERT_EQ(registry.requested.size(), 19u);
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size());
    EXPECT_EQ(registry.requested.front(), "DeepLinkPlugin");
    EXPECT_EQ(registry.requested[13], "CrashReportPlugin");
    EXPECT_EQ(registry.requested.back(), "WindowManagerPlugin");
}

}  // namespace
}  // namespace quillora::test
