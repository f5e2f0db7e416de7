/*
 * Declares the conversations table, whose id is what a turn's conversation_id is matched with. A
 * new row needs an id and two languages; its title and sync time may stay NULL, and the other
 * times have SQL defaults.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// SQL defaults apply only when a row is inserted, so an update that should move updated_at has to
// give the new time itself.
#define QUILLORA_CONVERSATIONS_COLUMNS(X)                               \
    X(id, "id", Text, NotNull, "")                                      \
    X(title, "title", Text, Nullable, "")                               \
    X(languageA, "language_a", Text, NotNull, "")                       \
    X(languageB, "language_b", Text, NotNull, "")                       \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(updatedAt, "updated_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(syncedAt, "synced_at", DateTime, Nullable, "")

// All three parameters are strings, so the compiler does not notice swapped arguments; the order
// is id, languageA, languageB.
#define QUILLORA_CONVERSATIONS_INSERT                                                       \
    static ConversationsCompanion insert(QString id, QString languageA, QString languageB) { \
        ConversationsCompanion c;                                                           \
        c.id = std::move(id);                                                               \
        c.languageA = std::move(languageA);                                                 \
        c.languageB = std::move(languageB);                                                 \
        return c;                                                                           \
    }

QUILLORA_DECLARE_ROW(Conversation, ConversationsCompanion, "conversations", QUILLORA_CONVERSATIONS_COLUMNS,
                     QUILLORA_CONVERSATIONS_INSERT, QStringLiteral("id"))

using ConversationsTable = Table<Conversation, ConversationsCompanion>;

}  // namespace quillora
