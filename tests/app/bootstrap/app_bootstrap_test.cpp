/*
 * Runs AppBootstrap over small scripted steps and compares the order of execution, the log lines
 * and the error that comes out. Steps built by the fixture add their names to one list and the
 * logger's printer fills another, while TaskWaiter drives the coroutines to their end from plain
 * test code. The last two tests cover the application version, which is shared by the whole
 * process: the first of them expects the value no step has changed yet, so it has to run before
 * the other.
 */
#include "app/bootstrap/app_bootstrap.h"

#include <QStringList>
#include <gtest/gtest.h>

#include "app/bootstrap/app_version.h"
#include "app/bootstrap/bootstrap_error.h"
#include "core/providers/provider_container.h"
#include "core/utils/logger.h"
#include "core/utils/traced_error.h"
#include "support/task_waiter.h"

using quillora::AppBootstrap;
using quillora::BootstrapError;
using quillora::BootstrapStep;
using quillora::Logger;
using quillora::test::TaskWaiter;

namespace {

class AppBootstrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { printed << line; });
    }
    // The printer holds a pointer to this fixture, so it must not stay installed after the test.
    void TearDown() override { Logger::resetPrinter(); }

    // Builds a step that records its name and then finishes or throws "<name> broke". The name is
    // added before the throw, so ran lists the steps that were started, not those that succeeded.
    // The coroutine reads its captures from the lambda, so the step must outlive the task it
    // returns.
    BootstrapStep step(const QString& name, BootstrapStep::Kind kind, bool fail) {
        return {name, kind, [this, name, fail]() -> QCoro::Task<void> {
                    ran << name;
                    if (fail) throw quillora::TracedError(name + QStringLiteral(" broke"));
                    co_return;
                }};
    }

    QStringList printed;
    QStringList ran;
};

TEST_F(AppBootstrapTest, RunsEveryStepInOrderAndLogsFailuresOfLoggedSteps) {
    AppBootstrap bootstrap({step("a", BootstrapStep::Kind::core, false),
                            step("notifications", BootstrapStep::Kind::loggedOnFailure, true),
                            step("c", BootstrapStep::Kind::core, false)});
    TaskWaiter::wait(bootstrap.run());
    EXPECT_EQ(ran, (QStringList{"a", "notifications", "c"}));
    // The failed step costs one log line, made of its name and the error's message, and the
    // closing line is still printed.
    EXPECT_EQ(printed, (QStringList{"[BOOTSTRAP] notifications error: notifications broke",
                                    "[BOOTSTRAP] Aplikácia inicializovaná"}));
}

TEST_F(AppBootstrapTest, StepsAfterTheFirstFrameRunOnlyInTheirOwnPhaseInOrder) {
    std::vector<BootstrapStep> steps{step("a", BootstrapStep::Kind::core, false),
                                     step("audit", BootstrapStep::Kind::loggedOnFailure, true),
                                     step("b", BootstrapStep::Kind::core, false),
                                     step("cleanups", BootstrapStep::Kind::core, false),
                                     step("broken", BootstrapStep::Kind::core, true),
                                     step("never", BootstrapStep::Kind::core, false)};
    // Indexes 1, 3, 4 and 5 are audit, cleanups, broken and never; a and b keep the default phase
    // and are left for run().
    for (std::size_t i : {1, 3, 4, 5}) steps[i].phase = BootstrapStep::Phase::afterFirstFrame;
    AppBootstrap bootstrap(steps);
    TaskWaiter::wait(bootstrap.run());
    EXPECT_EQ(ran, (QStringList{"a", "b"}));
    EXPECT_EQ(printed, QStringList{"[BOOTSTRAP] Aplikácia inicializovaná"});
    try {
        TaskWaiter::wait(bootstrap.runAfterFirstFrame());
        FAIL() << "expected a BootstrapError";
    } catch (const BootstrapError& e) {
        EXPECT_EQ(e.step(), QStringLiteral("broken"));
    }
    // audit fails but is logged and passed over; broken is a core step and ends the phase, so
    // never does not appear.
    EXPECT_EQ(ran, (QStringList{"a", "b", "audit", "cleanups", "broken"}));
    // Index 0 is the closing line of run(). If there were no second line, value() would give an
    // empty string and the test would fail without an out-of-range access.
    EXPECT_EQ(printed.value(1), QStringLiteral("[BOOTSTRAP] audit error: audit broke"));
}

TEST_F(AppBootstrapTest, AFailingCoreStepStopsTheSequenceWithItsErrorAndTrace) {
    AppBootstrap bootstrap({step("database", BootstrapStep::Kind::core, true), step("later", BootstrapStep::Kind::core, false)});
    try {
        TaskWaiter::wait(bootstrap.run());
        FAIL() << "expected a BootstrapError";
    } catch (const BootstrapError& e) {
        EXPECT_EQ(e.step(), QStringLiteral("database"));
        EXPECT_EQ(e.message(), QStringLiteral("database broke"));
        EXPECT_FALSE(e.stackTrace().isEmpty());
    }
    EXPECT_EQ(ran, QStringList{"database"});
    // A core failure travels in the exception and is not logged, and the closing line is left out
    // too.
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(AppBootstrapTest, StandardStepsLoadTheBuildsVersion) {
    EXPECT_EQ(quillora::AppVersion::current(), QStringLiteral("1.0.34+44"));
    quillora::ProviderContainer container;
    const auto steps = AppBootstrap::standardSteps(container);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().name, QStringLiteral("loadAppVersion"));
    AppBootstrap bootstrap({steps.front()});
    TaskWaiter::wait(bootstrap.run());
    // Loading the version created no provider in the container, so the changed version below comes
    // from the step alone.
    EXPECT_TRUE(container.creationOrder().isEmpty());
    EXPECT_EQ(quillora::AppVersion::current(), QStringLiteral("0.1.0+1"));
    EXPECT_EQ(quillora::AppVersion::versionWithoutBuild(), QStringLiteral("0.1.0"));
}

TEST(AppVersion, PackageInformationRules) {
    // With no build number the plus sign is dropped as well, giving 2.0.0; with build 7 the last
    // case gives 2.1.0+7.
    quillora::AppVersion::applyPackageInfo(QStringLiteral("2.0.0"), QString());
    EXPECT_EQ(quillora::AppVersion::current(), QStringLiteral("2.0.0"));
    quillora::AppVersion::applyPackageInfo(QString(), QStringLiteral("9"));  // empty version: kept
    EXPECT_EQ(quillora::AppVersion::current(), QStringLiteral("2.0.0"));
    quillora::AppVersion::applyPackageInfo(QStringLiteral("2.1.0"), QStringLiteral("7"));
    EXPECT_EQ(quillora::AppVersion::current(), QStringLiteral("2.1.0+7"));
}

}  // namespace
