// The settings screen's switch "Copy to clipboard after transcription", written as the
// screen writes it (through the settings controller into the settings store) and read by
// the transcription queue over that store: a recording made in the window reaches the
// clipboard after its transcription only while the switch is on, except in Quick Notes,
// whose own copy switch decides once this one is off.
#include <QTest>
#include <gtest/gtest.h>

#include "core/database/system_project_ids.h"
#include "core/utils/logger.h"
#include "features/settings/controllers/settings_controller.h"
#include "support/home_test_rig.h"
#include "support/queue_drain.h"

namespace quillora::test {
namespace {

class CopyAfterTranscriptionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        rig.home();
        TaskWaiter::wait(settingsScreen.loadSettings());
    }
    void TearDown() override { Logger::resetPrinter(); }

    // Flips a switch of the settings screen the way its view does, and waits for the write.
    void flip(const QString& field, bool on) {
        settingsScreen.changeSetting(field, on);
        for (int i = 0; i < 500 && settingsScreen.state().*stateField(field) != on; ++i) QTest::qWait(10);
        ASSERT_EQ(settingsScreen.state().*stateField(field), on) << field.toStdString();
    }
    static bool SettingsState::*stateField(const QString& field) {
        return field == QStringLiteral("quickNotesAutoCopy") ? &SettingsState::quickNotesAutoCopy
                                                             : &SettingsState::copyToClipboardAfterTranscription;
    }

    HomeTestRig rig;
    SettingsController settingsScreen{rig.settings};
};

TEST_F(CopyAfterTranscriptionTest, TheSwitchDecidesWhetherAWindowRecordingIsCopied) {
    const ProjectModel garden = rig.addProject("Garden");
    const QString quickNotes = SystemProjectIds::scratchpad;
    struct Case {
        const char* name;
        bool copyAfter;
        bool quickNotesCopy;
        std::optional<QString> list;
        bool copied;
    };
    const Case cases[] = {
        {"on, in the inbox", true, false, std::nullopt, true},
        {"off, in the inbox", false, true, std::nullopt, false},
        {"off, in a project", false, true, garden.id, false},
        {"on, in a project", true, false, garden.id, true},
        {"off, in Quick Notes with its own copy on", false, true, quickNotes, true},
        {"off, in Quick Notes with its own copy off", false, false, quickNotes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flip(QStringLiteral("copyToClipboardAfterTranscription"), c.copyAfter);
        flip(QStringLiteral("quickNotesAutoCopy"), c.quickNotesCopy);
        rig.home().setProjectFilter(c.list, std::nullopt, std::nullopt);
        rig.waitForNotes();
        rig.queueCopied.clear();
        rig.transcriber.text = QStringLiteral("transcript of ") + QString::fromLatin1(c.name);

        rig.startRecording();
        rig.stopRecording();
        ASSERT_TRUE(waitForQueueDrained(rig.queue));

        const VoiceNote note = TaskWaiter::wait(rig.notes.getAllNotesGlobal()).first();
        EXPECT_EQ(note.projectId, c.list);
        EXPECT_EQ(note.transcript, rig.transcriber.text) << "the recording was not transcribed";
        EXPECT_EQ(rig.queueCopied, c.copied ? QStringList{rig.transcriber.text} : QStringList());
    }
}

}  // namespace
}  // namespace quillora::test
