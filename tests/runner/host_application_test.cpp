#include "host_application.h"

#include <gtest/gtest.h>
#include <set>

#include "platform_plugins.h"

namespace quillora::test {
namespace {

TEST(HostApplicationTest, EntrypointArgumentsDropOnlyTheProgramName) {
    char program[] = "/opt/quillora/quillora";
    char tray[] = "--tray";
    char empty[] = "";
    char other[] = "x y";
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
    EXPECT_EQ(host.start({"--tray"}), 1);
    EXPECT_FALSE(host.window().isVisible());
}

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
    ASSERT_EQ(registry.requested.size(), 19u);
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), expected.size());
    EXPECT_EQ(registry.requested.front(), "DeepLinkPlugin");
    EXPECT_EQ(registry.requested[13], "CrashReportPlugin");
    EXPECT_EQ(registry.requested.back(), "WindowManagerPlugin");
}

}  // namespace
}  // namespace quillora::test
