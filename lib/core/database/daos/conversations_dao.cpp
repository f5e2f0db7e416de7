/*
 * Reads and writes conversations and their turns. Each method passes a closure to
 * AppDatabase::run, which queues it for the database worker at once and returns the task to await.
 * The closures capture arguments by value, since they may run after the method has returned.
 * Adding a turn and deleting a conversation touch both tables, so each does its work in one
 * transaction.
 */
#include "core/database/daos/conversations_dao.h"

#include <QHash>

#include "core/database/app_database.h"

namespace quillora {

namespace {
// An id that matches no row changes nothing.
void touch(const SqlConnection& db, const QString& id, const QDateTime& now) {
    ConversationsCompanion c;
    c.updatedAt = now;
    db.update(AppDatabase::conversations(), c, QStringLiteral("id = ?"), {id});
}

// Sorted by creation time, so touching a conversation does not move it in the list.
QList<Conversation> allConversations(const SqlConnection& db) {
    return db.select(AppDatabase::conversations(), QStringLiteral("SELECT * FROM conversations ORDER BY created_at DESC"));
}
}  // namespace

QCoro::Task<void> ConversationsDao::createConversation(ConversationsCompanion conversation) {
    return db_.run([conversation](const SqlConnection& db) { db.insert(AppDatabase::conversations(), conversation); });
}

QCoro::Task<void> ConversationsDao::addTurn(ConversationTurnsCompanion turn) {
    // Read before queuing, so the clock is not called on the worker and the stamp is the time of
    // the call, however long the job waits.
    const QDateTime now = db_.now();
    return db_.run([turn, now](const SqlConnection& db) {
        db.transaction([&] {
            db.insert(AppDatabase::conversationTurns(), turn);
            if (turn.conversationId.present()) touch(db, turn.conversationId.value(), now);
        });
    });
}

QCoro::Task<void> ConversationsDao::touchConversation(QString id) {
    const QDateTime now = db_.now();
    return db_.run([id, now](const SqlConnection& db) { touch(db, id, now); });
}

QCoro::Task<QList<Conversation>> ConversationsDao::getAllConversations() {
    return db_.run([](const SqlConnection& db) { return allConversations(db); });
}

QCoro::Task<QList<ConversationWithCount>> ConversationsDao::getConversationsWithCounts() {
    return db_.run([](const SqlConnection& db) {
        const auto conversations = allConversations(db);
        QHash<QString, int> counts;
        db.query(QStringLiteral("SELECT conversation_id AS cid, COUNT(*) AS cnt FROM conversation_turns "
                                "GROUP BY conversation_id"),
                 {}, [&](const Statement& st) {
                     counts.insert(fromSql<QString>(st.column(QStringLiteral("cid"))),
                                   int(fromSql<qint64>(st.column(QStringLiteral("cnt")))));
                 });
        QList<ConversationWithCount> out;
        // GROUP BY gives no row for a conversation without turns, so the default supplies its
        // zero: with three turns in A and none in B, counts holds only A, and B gets 0.
        for (const auto& c : conversations) out.append({c, counts.value(c.id, 0)});
        return out;
    });
}

QCoro::Task<std::optional<Conversation>> ConversationsDao::getConversationById(QString id) {
    return db_.run([id](const SqlConnection& db) {
        return db.selectOne(AppDatabase::conversations(), QStringLiteral("SELECT * FROM conversations WHERE id = ?"), {id});
    });
}

QCoro::Task<QList<ConversationTurn>> ConversationsDao::getTurns(QString conversationId) {
    return db_.run([conversationId](const SqlConnection& db) {
        return db.select(AppDatabase::conversationTurns(),
                         QStringLiteral("SELECT * FROM conversation_turns WHERE conversation_id = ? ORDER BY created_at ASC"),
                         {conversationId});
    });
}

QCoro::Task<void> ConversationsDao::deleteConversation(QString id) {
    return db_.run([id](const SqlConnection& db) {
        db.transaction([&] {
            // Turns go first, so no statement leaves turns whose conversation is already gone.
            db.execute(QStringLiteral("DELETE FROM conversation_turns WHERE conversation_id = ?"), {id});
            db.execute(QStringLiteral("DELETE FROM conversations WHERE id = ?"), {id});
        });
    });
}

}  // namespace quillora
