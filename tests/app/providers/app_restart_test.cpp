// "Restart now": the runner is asked first and the run ends after; without a runner that
// can restart, the run only ends.
#include "app/providers/app_restart.h"

#include <QStringList>
#include <gtest/gtest.h>

#include "app/providers/app_host.h"

namespace quillora::test {
namespace {

TEST(AppRestartTest, AsksTheRunnerToStartAgainAndThenEndsTheRun) {
    QStringList steps;
    AppHost host;
    host.requestRestart = [&] { steps << "restart requested"; };
    AppRestart::through(host, [&](int code) { steps << QStringLiteral("exit %1").arg(code); })();
    EXPECT_EQ(steps, (QStringList{"restart requested", "exit 0"}));
}

TEST(AppRestartTest, WithoutARunnerThatCanRestartTheRunOnlyEnds) {
    QStringList steps;
    AppRestart::through(AppHost{}, [&](int code) { steps << QStringLiteral("exit %1").arg(code); })();
    EXPECT_EQ(steps, QStringList{"exit 0"});
}

}  // namespace
}  // namespace quillora::test
