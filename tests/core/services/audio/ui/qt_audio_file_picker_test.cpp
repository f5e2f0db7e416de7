// The real open-file dialog on the X server: a test answers it as a user would.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "core/services/audio/qt_audio_file_picker.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// Waits for the modal file dialog and hands it to `answer`.
void answerDialog(std::function<void(QFileDialog*)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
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
    answerDialog([&](QFileDialog* dialog) {
        nameFilters = dialog->nameFilters();
        dialog->setDirectory(dir.path());
        dialog->selectFile(QStringLiteral("\"a.mp3\" \"b.wav\""));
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
    answerDialog([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
    EXPECT_FALSE(TaskWaiter::wait(picker.pickFiles({"mp3"})).has_value());
}

}  // namespace
}  // namespace quillora::test
