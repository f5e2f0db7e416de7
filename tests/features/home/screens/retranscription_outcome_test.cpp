// A re-transcription started on the note page goes on after the page is closed, and how
// it ended is still told: on the window's message bar, in the language shown when it
// ends, by the screen underneath, which follows every job of the queue.
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/notes/note_detail_controller.h"
#include "core/utils/logger.h"
#include "features/note_detail/screens/note_detail_page_controller.h"
#include "core/notes/models/note_title.h"
#include "l10n/l10n_delegate.h"
#include "support/home_test_rig.h"
#include "support/queue_drain.h"

namespace quillora::test {
namespace {

// Runs one note through two rounds, a transcription that succeeds and one that fails, on a single
// rig whose store, queue, transcriber and message list both rounds share. Each round loads the
// note, starts the job from a page, destroys that page while the job is running, changes the
// language and then compares the stored note and the messages shown. Because the rig outlives a
// round, each one ends by removing what would upset the next.
class RetranscriptionOutcomeTest : public ::testing::Test {
protected:
    void SetUp() override { Logger::setPrinter([](const QString&) {}); }
    void TearDown() override { Logger::resetPrinter(); }

    // The page only borrows the controller and the rig's members, so the controller must outlive
    // the returned page.
    std::unique_ptr<NoteDetailPageController> openPage(NoteDetailController& controller) {
        NoteDetailPageController::Dependencies d;
        d.controller = &controller;
        d.notes = &rig.notes;
        d.tags = &rig.tags;
        d.projects = &rig.projects;
        d.tasks = &rig.tasks;
        d.settings = &rig.settings;
        d.vault = &rig.vault;
        d.queue = &rig.queue;
        // Looked up at each call, so a language change reaches a page that is already open.
        d.l10n = [this] { return rig.l10n.current(); };
        d.snackbars = &rig.snackbars;
        NoteDetailPageController::Route route;
        route.noteId = controller.noteId();
        auto page = std::make_unique<NoteDetailPageController>(std::move(d), route);
        page->open();
        return page;
    }

    HomeTestRig rig;
};

TEST_F(RetranscriptionOutcomeTest, IsToldOnTheWindowsBarAfterThePageWasClosed) {
    struct Case {
        const char* name;
        QString heard;  // empty: the engine fails
    } cases[] = {{"completed", QStringLiteral("buy milk and bread")}, {"failed", QString()}};
    // Called for its effect alone: the screen has to be there before the first job ends, as the
    // page will be gone by then.
    rig.screen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round left German set.
        rig.l10n.setLocale(QStringLiteral("en"));
        rig.addNote("n", 5, QString("old words"), std::nullopt,
                    [this](VoiceNote& n) { n.audioPath = rig.recordingFile("n.m4a"); });
        rig.transcriber.text = c.heard;
        // Keeps the job running long enough for the page to close and the language to change.
        rig.transcriber.delayMs = 300;
        NoteDetailController controller("n", {&rig.notes, &rig.projects, &rig.tags, &rig.tasks, &rig.settings, &rig.vault});
        QSignalSpy loaded(&controller, &NoteDetailController::loadFinished);
        ASSERT_TRUE(loaded.wait(5000));
        auto page = openPage(controller);
        page->retranscribe();
        // A recorded path means the engine has been called, so the page closes during the job and
        // not before it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return rig.transcriber.paths.size() == 1; }, 5000));
        rig.shown.clear();

        // The page goes while the job runs, and the user switches to German meanwhile.
        page->close();
        page.reset();
        rig.l10n.setLocale(QStringLiteral("de"));
        ASSERT_TRUE(waitForQueueDrained(rig.queue));
        const L10n de = lookupL10n(QStringLiteral("de"));
        const std::optional<VoiceNote> stored = TaskWaiter::wait(rig.notes.getNoteById("n"));
        ASSERT_TRUE(stored);
        // The error is built with an empty detail, so it serves only as the beginning of the real
        // message.
        const QString told = c.heard.isEmpty()
                                 ? "error: " + de.transcriptionError(QString())
                                 : "info: " + de.transcriptionComplete(NoteTitle::shown(de, *stored));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !rig.shown.isEmpty(); }, 5000));
        if (c.heard.isEmpty()) {
            ASSERT_EQ(rig.shown.size(), 1);
            EXPECT_TRUE(rig.shown[0].startsWith(told)) << rig.shown[0].toStdString();
        } else {
            // Comparing the whole list also rules out a second message.
            EXPECT_EQ(rig.shown, QStringList{told});
            EXPECT_EQ(stored->transcript, c.heard);
        }
        TaskWaiter::wait(rig.notes.permanentlyDelete("n"));
        // Without this the next round would count 2 paths and its wait for exactly 1 would time
        // out.
        rig.transcriber.paths.clear();
    }
}

}  // namespace
}  // namespace quillora::test
