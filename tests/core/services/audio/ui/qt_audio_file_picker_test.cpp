// The real open-file dialog on the X server: a test answers it as a user would.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

#include "core/services/audio/qt_audio_file_picker.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// Answers the modal file dialog with `answer` every 50 ms until it closes: on a loaded
// machine the dialog's folder may still be loading at the first try, and a selection of
// files the dialog does not list yet is ignored, so one try could leave it open for good.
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

class QtAudioFilePickerTest : public ::testing::Test {
protected:
    QString make(const QString& name) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write("x");
        return QFileInfo(file).absoluteFilePath();
    }
    QTemporaryDir dir;
    QtAudioFilePicker picker;
};

TEST_F(QtAudioFilePickerTest, AnswersTheFilesTheUserChose) {
    const QString a = make(QStringLiteral("a.mp3"));
    const QString b = make(QStringLiteral("b.wav"));
    QStringList nameFilters;
    const auto answering = answerDialog([&](QFileDialog* dialog) {
        nameFilters = dialog->nameFilters();
        dialog->setDirectory(dir.path());
        // Typed as a user would: selectFile() leaves the name field alone while it has the focus.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("\"a.mp3\" \"b.wav\""));
        QMetaObject::invokeMethod(dialog, "accept");
    });

    const auto chosen = TaskWaiter::wait(picker.pickFiles({"mp3", "wav"}));

    ASSERT_TRUE(chosen.has_value());
    QStringList sorted = *chosen;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{a, b}));
    ASSERT_EQ(nameFilters.size(), 1);
    EXPECT_TRUE(nameFilters[0].contains(QStringLiteral("*.mp3 *.wav"))) << nameFilters[0].toStdString();
}

TEST_F(QtAudioFilePickerTest, ACancelledDialogAnswersNothing) {
    const auto answering = answerDialog([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    EXPECT_FALSE(TaskWaiter::wait(picker.pickFiles({"mp3"})).has_value());
}

}  // namespace
}  // namespace quillora::test
