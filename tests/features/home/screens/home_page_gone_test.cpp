// The home page closes while a write it started is still in the store's queue: the write
// ends after the page's controllers are gone, and what resumes then touches none of them
// (a reload of the gone list read freed memory; seen as a crash, or by the sanitizers).
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

#include "core/utils/logger.h"
#include "features/home/screens/home_import_controller.h"
#include "support/home_page_parts_rig.h"
#include "support/home_test_rig.h"

namespace quillora::test {
namespace {

struct PendingWrite {
    const char* name;
    std::function<void(HomeTestRig&, HomePagePartsRig&)> start;
};

class HomePageGoneTest : public ::testing::TestWithParam<PendingWrite> {
protected:
    void SetUp() override { Logger::setPrinter([](const QString&) {}); }
    void TearDown() override { Logger::resetPrinter(); }
};

TEST_P(HomePageGoneTest, AWriteThatEndsAfterThePageWentReloadsNothing) {
    // Freed memory is not always reused at once: several pages in a row make a read of it
    // show.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto rig = std::make_unique<HomeTestRig>();
        auto parts = std::make_unique<HomePagePartsRig>(*rig);
        const ProjectModel project = rig->addProject(QStringLiteral("Garden"));
        rig->home().setProjectFilter(project.id, project.name, project.icon);
        rig->waitForNotes();
        GetParam().start(*rig, *parts);
        // The page goes as the navigator closes it: its view models, then its controllers;
        // the rig then lets every reply still queued be delivered.
        parts.reset();
        rig.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, HomePageGoneTest,
    ::testing::Values(
        PendingWrite{"SavedContext", [](HomeTestRig&, HomePagePartsRig& parts) {
                         parts.parts().projectActions().saveContext(QStringLiteral("Tomatoes"));
                     }},
        PendingWrite{"ClearedContext", [](HomeTestRig&, HomePagePartsRig& parts) {
                         parts.parts().projectActions().clearContext();
                     }},
        PendingWrite{"ImportedText", [](HomeTestRig& rig, HomePagePartsRig&) {
                         rig.screen().imports().importText(QStringLiteral("Water the tomatoes"));
                     }}),
    [](const ::testing::TestParamInfo<PendingWrite>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora::test
