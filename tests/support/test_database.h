#pragma once

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <qcoro/qcorotask.h>

#include "core/database/app_database.h"
#include "support/await_task.h"

namespace quillora::test {

// A database in a private temporary file; the clock starts at a fixed local time.
class TestDatabase {
public:
    TestDatabase();
    AppDatabase& db() { return *db_; }
    QString path() const { return dir_.filePath(QStringLiteral("quillora.db")); }
    QDateTime now() const { return now_; }
    void setNow(const QDateTime& now) { now_ = now; }
    void advance(qint64 seconds) { now_ = now_.addSecs(seconds); }

    // Runs `work` on the worker and waits for it.
    template <class F>
    auto sync(F work) {
        return awaitTask(db_->run(std::move(work)));
    }
    int execute(const QString& sql, const QList<SqlValue>& args = {});
    SqlValue scalar(const QString& sql, const QList<SqlValue>& args = {});

private:
    QTemporaryDir dir_;
    QDateTime now_;
    std::unique_ptr<AppDatabase> db_;
};

// The names of a table's columns in order, read from the file.
QStringList columnNames(const SqlConnection& db, const QString& table);

}  // namespace quillora::test
