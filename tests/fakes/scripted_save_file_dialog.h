#pragma once

#include <QDir>
#include <QList>
#include <QString>
#include <optional>

#include "core/services/files/save_file_dialog.h"

namespace quillora::test {

// A save-file dialog that a test answers. Every request is kept. The answers are taken in
// order from `answers` (a path, or nothing for Cancel); once they are used up, the dialog
// answers as a user pressing Save at once would: the proposed name in the proposed folder.
class ScriptedSaveFileDialog : public SaveFileDialog {
public:
    struct Request {
        QString folder;
        QString fileName;
    };

    QList<Request> requests;
    QList<std::optional<QString>> answers;

    QCoro::Task<std::optional<QString>> askSavePath(QString folder, QString fileName) override {
        requests.append({folder, fileName});
        if (!answers.isEmpty()) co_return answers.takeFirst();
        co_return QDir(folder).filePath(fileName);
    }
};

}  // namespace quillora::test
