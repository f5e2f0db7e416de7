/*
 * Declares the turns of a conversation, each a row with its own id that names its conversation
 * through conversation_id. The column list drives both structs, and the Table alias joins them to
 * the schema and its checks.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// An empty default means that the column has none, while "''" is SQL for an empty string. The two
// text columns can therefore be left out of an insert without becoming NULL.
#define QUILLORA_CONVERSATION_TURNS_COLUMNS(X)                          \
    X(id, "id", Text, NotNull, "")                                      \
    X(conversationId, "conversation_id", Text, NotNull, "")             \
    X(side, "side", Text, NotNull, "")                                  \
    X(originalText, "original_text", Text, NotNull, "''")               \
    X(translatedText, "translated_text", Text, NotNull, "''")           \
    X(audioPath, "audio_path", Text, Nullable, "")                      \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)

// Takes the NOT NULL columns that lack a default; another such column added to the list belongs
// here too.
#define QUILLORA_CONVERSATION_TURNS_INSERT                                                    \
    static ConversationTurnsCompanion insert(QString id, QString conversationId, QString side) { \
        ConversationTurnsCompanion c;                                                         \
        c.id = std::move(id);                                                                 \
        c.conversationId = std::move(conversationId);                                         \
        c.side = std::move(side);                                                             \
        return c;                                                                             \
    }

QUILLORA_DECLARE_ROW(ConversationTurn, ConversationTurnsCompanion, "conversation_turns",
                     QUILLORA_CONVERSATION_TURNS_COLUMNS, QUILLORA_CONVERSATION_TURNS_INSERT, QStringLiteral("id"))

using ConversationTurnsTable = Table<ConversationTurn, ConversationTurnsCompanion>;

}  // namespace quillora
