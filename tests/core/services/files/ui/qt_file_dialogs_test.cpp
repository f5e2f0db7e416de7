// The real save and open dialogs on the X server: a test answers them as a user would.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "core/helpers/qt_file_picker.h"
#include "core/services/files/qt_save_file_dialog.h"
#include "support/screenshots.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// Answers the modal file dialog with `answer` every 50 ms until it closes: on a loaded
// machine the dialog's folder may still be loading at the first try.
std::unique_ptr<QTimer> answerDialog(std::function<void(QFileDialog*)> answer) {
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(50);
    QObject::connect(timer.get(), &QTimer::timeout, [answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) answer(dialog);
    });
    timer->start();
    return timer;
}

QString documents() { return QDir::homePath() + QStringLiteral("/Documents"); }

struct Seen {
    QString folder;
    QString typedName;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
};

Seen look(QFileDialog* dialog) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return {dialog->directory().absolutePath(), name ? name->text() : QString(), dialog->acceptMode()};
}

TEST(QtSaveFileDialogTest, OpensInTheGivenFolderWithTheNameProposedAndAnswersThePathSaved) {
    QDir().mkpath(documents());
    Seen seen;
    bool pictured = false;
    const auto answering = answerDialog([&](QFileDialog* dialog) {
        seen = look(dialog);
        if (!pictured) pictured = dialog->grab().save(screenshotPath(QStringLiteral("save_file_dialog_en")));
        QMetaObject::invokeMethod(dialog, "accept");
    });

    QtSaveFileDialog saving;
    const auto chosen = TaskWaiter::wait(saving.askSavePath(documents(), QStringLiteral("quillora_backup_2026-12-14T09-05-07.db")));

    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen.folder, documents());
    EXPECT_EQ(seen.typedName, QStringLiteral("quillora_backup_2026-12-14T09-05-07.db"));
    EXPECT_TRUE(pictured);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, documents() + QStringLiteral("/quillora_backup_2026-12-14T09-05-07.db"));
}

TEST(QtSaveFileDialogTest, ACancelledDialogAnswersNothing) {
    const auto answering = answerDialog([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    QtSaveFileDialog saving;
    EXPECT_FALSE(TaskWaiter::wait(saving.askSavePath(documents(), QStringLiteral("x.md"))).has_value());
}

TEST(QtFilePickerTest, TheRestoresFileChooserOpensInTheDocumentsFolder) {
    // Started elsewhere, as the program usually is: the working folder must not be offered.
    QDir::setCurrent(QDir::tempPath());
    Seen seen;
    const auto answering = answerDialog([&](QFileDialog* dialog) {
        seen = look(dialog);
        QMetaObject::invokeMethod(dialog, "reject");
    });

    QtFilePicker picker;
    EXPECT_FALSE(TaskWaiter::wait(picker.pickFile({})).has_value());
    EXPECT_EQ(seen.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.folder, documents());
}

}  // namespace
}  // namespace quillora::test
