#pragma once

#include <QStringList>
#include <stdexcept>

#include "core/helpers/share_sheet.h"

namespace quillora::test {

// A share sheet that keeps what it was handed, or fails when told to; files shared answer
// `savedTo` as the places they went to (empty: cancelled or handed to another program).
class RecordingShareSheet : public ShareSheet {
public:
    QStringList files;
    QString subject;
    QString text;
    QStringList savedTo;
    bool fail = false;

    QCoro::Task<void> shareText(QString t, QString s) override {
        if (fail) throw std::runtime_error("no share target");
        text = t;
        subject = s;
        co_return;
    }
    QCoro::Task<QStringList> shareFiles(QStringList paths, QString s) override {
        if (fail) throw std::runtime_error("no share target");
        files = paths;
        subject = s;
        co_return QStringList(savedTo);  // a copy: QCoro moves from a returned lvalue
    }
};

}  // namespace quillora::test
