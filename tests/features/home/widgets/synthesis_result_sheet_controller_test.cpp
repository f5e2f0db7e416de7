// The synthesis sheet's actions: saving runs the caller's action once and closes only
// after it finished, a failed save keeps the sheet open and says so, copying keeps it
// open, and a sheet closed while its save runs confirms nothing.
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

#include "core/database/database_exception.h"
#include "core/widgets/snackbar_queue.h"
#include "features/home/widgets/synthesis_result_sheet_controller.h"
#include "l10n/l10n_scope.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// The timer lives in the coroutine's frame, so it stays alive while the caller is suspended;
// co_await resumes on its timeout, which needs a running event loop.
QCoro::Task<void> pause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

class SynthesisResultSheetTest : public ::testing::Test {
protected:
    // Builds the controller over the fixture's own members: `save` becomes the injected action,
    // copied texts land in `copied` and bar messages in `shown`. The callbacks hold `this` and
    // pointers to members, so a sheet must not outlive the fixture.
    std::unique_ptr<SynthesisResultSheetController> make(std::function<QCoro::Task<void>()> save) {
        SynthesisResultSheetController::Dependencies d;
        d.saveAsNote = std::move(save);
        d.copyText = [this](const QString& text) { copied << text; };
        d.snackbars = &snackbars;
        d.texts = [this]() -> const L10n& { return l10n.current(); };
        auto sheet = std::make_unique<SynthesisResultSheetController>(std::move(d), QStringLiteral("🚀"),
                                                                      QStringLiteral("Launch"),
                                                                      QStringLiteral("The plan, summed up."));
        // Tied to `snackbars` and not to the sheet, so a second make() in one test would record
        // each message twice.
        QObject::connect(&snackbars, &SnackbarQueue::shown, [this](const QString& text, const QString& kind) {
            shown << kind + ": " + text;
        });
        return sheet;
    }

    L10nScope l10n{QStringLiteral("en")};
    SnackbarQueue snackbars;
    QStringList shown;
    QStringList copied;
    int saves = 0;
};

TEST_F(SynthesisResultSheetTest, SavingClosesOnlyAfterTheActionFinished) {
    bool finished = false;
    auto sheet = make([&]() -> QCoro::Task<void> {
        ++saves;
        co_await pause(50);
        finished = true;
    });
    QSignalSpy closed(sheet.get(), &SynthesisResultSheetController::closeRequested);
    sheet->saveAsNote();
    // The action is suspended in its pause here, so saveAsNote() has returned with the save still
    // open.
    EXPECT_TRUE(sheet->isSaving());
    // A second press while the first runs stores nothing more.
    sheet->saveAsNote();
    EXPECT_EQ(closed.count(), 0);
    // wait() runs the event loop that the 50 ms pause needs; 2000 ms is just the upper limit.
    ASSERT_TRUE(closed.wait(2000));
    EXPECT_TRUE(finished);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(sheet->isSaving());
    EXPECT_EQ(shown, QStringList{"info: Synthesis saved as note"});
}

TEST_F(SynthesisResultSheetTest, AFailedSaveKeepsTheSheetOpenAndSaysWhy) {
    auto sheet = make([&]() -> QCoro::Task<void> {
        ++saves;
        throw DatabaseException("disk full", 13);
        // Not reached, but it makes the lambda a coroutine: the exception is kept in the task and
        // comes out where it is awaited, not at the call.
        co_return;
    });
    QSignalSpy closed(sheet.get(), &SynthesisResultSheetController::closeRequested);
    // The exception is turned into the answer false, so nothing is thrown at the caller.
    EXPECT_FALSE(TaskWaiter::wait(sheet->save()));
    EXPECT_EQ(closed.count(), 0);
    // Told by its kind; the store's own words are only logged.
    EXPECT_EQ(shown, QStringList{"error: Error saving: The notes database could not be read or written."});
    // The text is still there to try again.
    EXPECT_EQ(sheet->text(), "The plan, summed up.");
    EXPECT_FALSE(sheet->isSaving());
}

TEST_F(SynthesisResultSheetTest, CopyingKeepsTheSheetOpen) {
    auto sheet = make([&]() -> QCoro::Task<void> { co_return; });
    QSignalSpy closed(sheet.get(), &SynthesisResultSheetController::closeRequested);
    sheet->copy();
    EXPECT_EQ(copied, QStringList{"The plan, summed up."});
    EXPECT_EQ(shown, QStringList{"info: Copied to clipboard"});
    EXPECT_EQ(closed.count(), 0);
}

TEST_F(SynthesisResultSheetTest, ASheetClosedWhileSavingConfirmsNothing) {
    auto sheet = make([&]() -> QCoro::Task<void> {
        ++saves;
        co_await pause(30);
    });
    QSignalSpy closed(sheet.get(), &SynthesisResultSheetController::closeRequested);
    // A QCoro task runs at once up to its first suspension, so the save is already in its pause
    // when sheetClosed() is called.
    auto saving = sheet->save();
    sheet->sheetClosed();
    // The save still ends and answers true; just the close request and the message are dropped.
    EXPECT_TRUE(TaskWaiter::wait(std::move(saving)));
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(closed.count(), 0);
    EXPECT_TRUE(shown.isEmpty());
}

}  // namespace
}  // namespace quillora::test
