#include "support/database_settling.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

#include "core/database/database_exception.h"
#include "support/await_task.h"

namespace quillora::test {

namespace {

int countStatement(unsigned, void* counter, void*, void*) {
    ++*static_cast<std::atomic<quint64>*>(counter);
    return 0;
}

}  // namespace

void settleDatabase(AppDatabase& database) {
    // Jobs run one at a time in submission order, and a chain submits its next job as soon
    // as its previous reply is delivered, ahead of any reply posted after it. So when no
    // statement of anyone else ran between two empty jobs of ours, no job was waiting when
    // the second was submitted. One such round was seen to let a chain through (a reload
    // of the interpreter's pair read on after its test had gone), hence several in a row.
    auto statements = std::make_shared<std::atomic<quint64>>(0);
    const auto trace = [&database, statements](bool on) {
        return database.run([statements, on](const SqlConnection& c) {
            if (on) sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, &countStatement, statements.get());
            else sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr);
        });
    };
    const auto count = [&database, statements] {
        return awaitTask(database.run([statements](const SqlConnection&) { return statements->load(); }));
    };
    try {
        awaitTask(trace(true));
    } catch (const DatabaseException&) {
        return;  // closed or never openable: nothing can use it any more
    }
    // Several quiet rounds in a row, with whatever else was posted delivered between them,
    // so a chain woken by something other than a reply gets its turn to call again.
    constexpr int mostRounds = 1000;
    constexpr int quietRounds = 3;
    quint64 before = count();
    int quiet = 0;
    for (int round = 0; round < mostRounds && quiet < quietRounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const quint64 after = count();
        quiet = after == before ? quiet + 1 : 0;
        before = after;
    }
    awaitTask(trace(false));
    if (quiet < quietRounds) ADD_FAILURE() << "the database never went quiet";
}

}  // namespace quillora::test
