#include "support/database_settling.h"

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
    // as its previous reply is delivered, ahead of any reply posted after it. So once no
    // statement of anyone else ran between two empty jobs of ours, no job was waiting when
    // the second was submitted and no chain still had a reply on its way.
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
    constexpr int mostRounds = 1000;
    quint64 before = count();
    int round = 0;
    for (; round < mostRounds; ++round) {
        const quint64 after = count();
        if (after == before) break;
        before = after;
    }
    awaitTask(trace(false));
    if (round == mostRounds) ADD_FAILURE() << "the database never went quiet";
}

}  // namespace quillora::test
