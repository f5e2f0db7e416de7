/*
 * Declares the link table between notes and tags, where a row stands for one tag on one note and
 * has no id of its own.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

#define QUILLORA_NOTE_TAGS_COLUMNS(X)                                   \
    X(noteId, "note_id", Text, NotNull, "")                             \
    X(tagId, "tag_id", Text, NotNull, "")                               \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(syncedAt, "synced_at", DateTime, Nullable, "")

#define QUILLORA_NOTE_TAGS_INSERT                                              \
    static NoteTagsCompanion insert(QString noteId, QString tagId) {          \
        NoteTagsCompanion c;                                                   \
        c.noteId = std::move(noteId);                                          \
        c.tagId = std::move(tagId);                                            \
        return c;                                                              \
    }

// Both columns form the key, so a note can have many tags but the same tag only once. They are
// given by SQL name, note_id and not noteId, because createStatement puts them into the SQL
// unchanged.
QUILLORA_DECLARE_ROW(NoteTag, NoteTagsCompanion, "note_tags", QUILLORA_NOTE_TAGS_COLUMNS, QUILLORA_NOTE_TAGS_INSERT,
                     QStringLiteral("note_id"), QStringLiteral("tag_id"))

using NoteTagsTable = Table<NoteTag, NoteTagsCompanion>;

}  // namespace quillora
