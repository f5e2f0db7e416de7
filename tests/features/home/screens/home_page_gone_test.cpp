// The home page closes while a write it started is still in the store's queue (or, for a
// delete, while the player stops): the write ends after the page's controllers are gone, and
// what resumes then touches none of them (a reload of the gone list, or the next delete, read
// freed memory; seen as a crash, or by the sanitizers).
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/services/audio/audio_file_picker.h"
#include "core/services/audio/audio_import_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "features/home/screens/home_import_controller.h"
#include "support/audio_fixtures.h"
#include "support/home_page_parts_rig.h"
#include "support/home_test_rig.h"

namespace quillora::test {
namespace {

struct PendingWrite {
    const char* name;
    // Starts the write; what it answers ends once the write has run its course.
    std::function<QCoro::Task<void>(HomeTestRig&, HomePagePartsRig&)> start;
};

// The file dialog's answer: one recording.
class OneRecordingPicker : public AudioFilePicker {
public:
    QString file;
    QCoro::Task<std::optional<QStringList>> pickFiles(QStringList) override { co_return QStringList{file}; }
};

// A note of the "Garden" list, playing and selected.
void playASelectedNote(HomeTestRig& rig) {
    rig.withPlayer = true;
    const QString garden = *rig.home().state().currentProjectId;
    const QString recording = rig.recordingFile(QStringLiteral("tomatoes.m4a"));
    rig.addNote(QStringLiteral("tomatoes"), 1, QStringLiteral("Water the tomatoes"), garden,
                [&](VoiceNote& note) { note.audioPath = recording; });
    TaskWaiter::wait(rig.home().loadNotes());
    TaskWaiter::wait(rig.player.togglePlayback(QStringLiteral("tomatoes"), recording));
    ASSERT_TRUE(rig.player.state().isPlaying);
    rig.home().toggleSelection(QStringLiteral("tomatoes"));
}

// The delete, confirmed, waits for the player to stop the note, and the player stops only
// once the page's controllers are gone.
QCoro::Task<void> deleteWhilePlaying(HomeTestRig& rig, HomePagePartsRig& parts) {
    playASelectedNote(rig);
    rig.playerPlatform->calls.clear();
    rig.playerPlatform->holdStop = true;
    QObject::connect(&rig.home(), &QObject::destroyed, rig.playerPlatform, &FakeAudioPlayerPlatform::releaseStop,
                     Qt::QueuedConnection);
    HomeSelectionActions& actions = parts.parts().selection();
    QObject::connect(&actions, &HomeSelectionActions::confirmationRequested, &actions, [&actions] {
        QTimer::singleShot(0, &actions, [&actions] { actions.answerConfirmation(true); });
    });
    QCoro::Task<void> deleting = actions.deleteSelectedAsync();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.playerPlatform->calls.contains(QStringLiteral("stop")); }, 5000));
    return deleting;
}

class HomePageGoneTest : public ::testing::TestWithParam<PendingWrite> {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        ASSERT_TRUE(sources.isValid());
        picker.file = sources.filePath(QStringLiteral("Tomatoes.wav"));
        ASSERT_TRUE(AudioFixtures::tone(picker.file, 1));
    }
    void TearDown() override { Logger::resetPrinter(); }

    // Outlive every rig: an import still copying uses them.
    QTemporaryDir sources;
    OneRecordingPicker picker;
    AudioImportService audioImport{AppStorageDirectoryResolver::instance(), picker};
};

TEST_P(HomePageGoneTest, AWriteThatEndsAfterThePageWentReloadsNothing) {
    // Freed memory is not always reused at once: several pages in a row make a read of it
    // show.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto rig = std::make_unique<HomeTestRig>();
        rig->audioImport = &audioImport;
        auto parts = std::make_unique<HomePagePartsRig>(*rig);
        const ProjectModel project = rig->addProject(QStringLiteral("Garden"));
        rig->home().setProjectFilter(project.id, project.name, project.icon);
        rig->waitForNotes();
        QCoro::Task<void> write = GetParam().start(*rig, *parts);
        // The page goes as the navigator closes it: its view models, then its controllers;
        // the write then ends with the store and the services still there, and the rig
        // lets every reply still queued be delivered.
        parts.reset();
        rig->closePage();
        TaskWaiter::wait(std::move(write));
        rig.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Writes, HomePageGoneTest,
    ::testing::Values(
        PendingWrite{"SavedContext", [](HomeTestRig&, HomePagePartsRig& parts) {
                         return parts.parts().projectActions().saveContextAsync(QStringLiteral("Tomatoes"));
                     }},
        PendingWrite{"ClearedContext", [](HomeTestRig&, HomePagePartsRig& parts) {
                         return parts.parts().projectActions().clearContextAsync();
                     }},
        PendingWrite{"ImportedText", [](HomeTestRig& rig, HomePagePartsRig&) -> QCoro::Task<void> {
                         auto saving = rig.screen().imports().saveTextNote(QStringLiteral("Water the tomatoes"));
                         co_await std::move(saving);
                     }},
        PendingWrite{"ImportedAudio", [](HomeTestRig& rig, HomePagePartsRig&) -> QCoro::Task<void> {
                         auto importing = rig.screen().imports().importAudioFiles();
                         co_await std::move(importing);
                     }},
        PendingWrite{"DeletedSelection", deleteWhilePlaying}),
    [](const ::testing::TestParamInfo<PendingWrite>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora::test
