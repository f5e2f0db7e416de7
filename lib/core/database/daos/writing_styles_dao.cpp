#include "core/database/daos/writing_styles_dao.h"

#include <sqlite3.h>

#include "core/database/app_database.h"

namespace quillora {

QCoro::Task<QList<WritingStyle>> WritingStylesDao::getAllStyles() {
    return db_.run([](const SqlConnection& db) {
        return db.select(AppDatabase::writingStyles(),
                         QStringLiteral("SELECT * FROM writing_styles ORDER BY sort_order ASC, name ASC"));
    });
}

QCoro::Task<bool> WritingStylesDao::setSortOrders(QStringList orderedIds) {
    return db_.run([orderedIds](const SqlConnection& db) {
        db.transaction([&] {
            for (int i = 0; i < orderedIds.size(); ++i)
                db.execute(QStringLiteral("UPDATE writing_styles SET sort_order = ? WHERE id = ?"),
                           {qint64(i), orderedIds.at(i)});
        });
        return true;
    });
}

QCoro::Task<qint64> WritingStylesDao::insertStyle(WritingStylesCompanion style) {
    return db_.run([style](const SqlConnection& db) {
        db.insert(AppDatabase::writingStyles(), style);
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
        return db.execute(QStringLiteral("DELETE FROM writing_styles WHERE id = ? AND is_built_in = 0"), {id});
    });
}

}  // namespace quillora
