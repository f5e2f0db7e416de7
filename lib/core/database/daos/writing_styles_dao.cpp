/*
 * Reads and changes the writing_styles table by handing callbacks to the database's run, which
 * yields awaitable results. The callbacks capture their arguments by value because they may run
 * after the calling method has returned. Reordering is the involved part: it reads the whole
 * table, splits the styles into built-in and user ones, and writes back the orders that changed
 * within one transaction.
 */
#include "core/database/daos/writing_styles_dao.h"

#include <sqlite3.h>

#include <QHash>
#include <algorithm>

#include "core/database/app_database.h"
#include "core/database/daos/settings_dao.h"

namespace quillora {

QCoro::Task<QList<WritingStyle>> WritingStylesDao::getAllStyles() {
    return db_.run([](const SqlConnection& db) {
        return db.select(AppDatabase::writingStyles(),
                         QStringLiteral("SELECT * FROM writing_styles ORDER BY sort_order ASC, name ASC"));
    });
}

// Built-in styles trade the sort orders they already hold, so they keep the range the
// start-up seeding gives them; user styles follow right after the last built-in one.
// Once a built-in style has moved, the seeding leaves the built-ins' orders alone.
QCoro::Task<bool> WritingStylesDao::setSortOrders(QStringList orderedIds) {
    return db_.run([orderedIds](const SqlConnection& db) {
        db.transaction([&] {
            const auto all = db.select(AppDatabase::writingStyles(), QStringLiteral("SELECT * FROM writing_styles"));
            QHash<QString, WritingStyle> byId;
            // Starting at -1 gives the first user style order 0 when there are no built-in styles.
            qint64 lastBuiltIn = -1;
            for (const WritingStyle& style : all) {
                byId.insert(style.id, style);
                if (style.isBuiltIn) lastBuiltIn = std::max(lastBuiltIn, style.sortOrder);
            }
            QList<WritingStyle> builtIns;
            QList<WritingStyle> users;
            for (const QString& id : orderedIds) {
                const auto it = byId.constFind(id);
                // An id without a row is skipped. A style missing from orderedIds is not touched
                // and keeps its order.
                if (it != byId.constEnd()) (it->isBuiltIn ? builtIns : users) << *it;
            }
            QList<qint64> builtInOrders;
            for (const WritingStyle& style : builtIns) builtInOrders << style.sortOrder;
            // Sorting the held orders lets position i take the i-th smallest. If B holds 3, A
            // holds 1 and C holds 2, the request B, A, C gives B 1, A 2 and C 3.
            std::sort(builtInOrders.begin(), builtInOrders.end());
            const auto store = [&db](const WritingStyle& style, qint64 order) {
                // An unchanged style reports false, so saving the same order again neither writes
                // rows nor marks the built-ins as moved.
                if (style.sortOrder == order) return false;
                db.execute(QStringLiteral("UPDATE writing_styles SET sort_order = ? WHERE id = ?"), {order, style.id});
                return true;
            };
            bool builtInMoved = false;
            for (int i = 0; i < builtIns.size(); ++i) builtInMoved |= store(builtIns.at(i), builtInOrders.at(i));
            // With the last built-in style at 5, the user styles get 6, 7 and so on.
            for (int i = 0; i < users.size(); ++i) store(users.at(i), lastBuiltIn + 1 + i);
            if (builtInMoved) SettingsDao::setSetting(db, builtInOrderMovedKey(), QStringLiteral("true"));
        });
        return true;
    });
}

QCoro::Task<qint64> WritingStylesDao::insertStyle(WritingStylesCompanion style) {
    return db_.run([style](const SqlConnection& db) {
        db.insert(AppDatabase::writingStyles(), style);
        // SQLite keeps this value per connection and the next insert replaces it, so it is read in
        // the same callback as the insert.
        return qint64(sqlite3_last_insert_rowid(db.handle()));
    });
}

QCoro::Task<int> WritingStylesDao::updateStyle(QString id, WritingStylesCompanion style) {
    return db_.run([id, style](const SqlConnection& db) {
        return db.update(AppDatabase::writingStyles(), style, QStringLiteral("id = ?"), {id});
    });
}

QCoro::Task<int> WritingStylesDao::deleteStyle(QString id) {
    return db_.run([id](const SqlConnection& db) {
        // The condition sits in the statement itself, so the id of a built-in style matches no
        // row.
        return db.execute(QStringLiteral("DELETE FROM writing_styles WHERE id = ? AND is_built_in = 0"), {id});
    });
}

}  // namespace quillora
