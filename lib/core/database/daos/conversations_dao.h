#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/tables/conversation_turns_table.h"
#include "core/database/tables/conversations_table.h"

namespace quillora {

class AppDatabase;

struct ConversationWithCount {
    Conversation conversation;
    int turnCount = 0;
};

// The interpreter's history: conversations and their turns, local only.
class ConversationsDao {
public:
    explicit ConversationsDao(AppDatabase& db) : db_(db) {}

    QCoro::Task<void> createConversation(ConversationsCompanion conversation);
    // Inserts the turn and touches its conversation, in one transaction.
    QCoro::Task<void> addTurn(ConversationTurnsCompanion turn);
    QCoro::Task<void> touchConversation(QString id);
    QCoro::Task<QList<Conversation>> getAllConversations();
    QCoro::Task<QList<ConversationWithCount>> getConversationsWithCounts();
    QCoro::Task<std::optional<Conversation>> getConversationById(QString id);
    QCoro::Task<QList<ConversationTurn>> getTurns(QString conversationId);
    QCoro::Task<void> deleteConversation(QString id);

private:
    AppDatabase& db_;
};

}  // namespace quillora
