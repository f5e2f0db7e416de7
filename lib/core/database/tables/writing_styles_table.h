/*
 * Declares the writing_styles table, whose rows pair a named style with the prompt text that goes
 * with it. From the column list come the full row WritingStyle and the partial row
 * WritingStylesCompanion, which WritingStylesTable combines.
 */
#pragma once

#include "core/database/table.h"
#include "core/database/table_macros.h"

namespace quillora {

// The defaults 'custom' for type and 0 for isBuiltIn belong together: code that stores a built-in
// style has to override isBuiltIn itself. contextText and outputLanguage may be null, while
// stylePrompt may not.
#define QUILLORA_WRITING_STYLES_COLUMNS(X)                              \
    X(id, "id", Text, NotNull, "")                                      \
    X(name, "name", Text, NotNull, "")                                  \
    X(type, "type", Text, NotNull, "'custom'")                          \
    X(stylePrompt, "style_prompt", Text, NotNull, "")                   \
    X(contextText, "context_text", Text, Nullable, "")                  \
    X(outputLanguage, "output_language", Text, Nullable, "")            \
    X(icon, "icon", Text, NotNull, "'✍️'")                              \
    X(sortOrder, "sort_order", Integer, NotNull, "0")                   \
    X(isBuiltIn, "is_built_in", Boolean, NotNull, "0")                  \
    X(createdAt, "created_at", DateTime, NotNull, QUILLORA_SQL_NOW)     \
    X(updatedAt, "updated_at", DateTime, NotNull, QUILLORA_SQL_NOW)

// stylePrompt is an argument beside id and name, so a style cannot be started here without its
// prompt. The strings are taken by value and moved on, which spares a copy when the caller passes
// temporaries.
#define QUILLORA_WRITING_STYLES_INSERT                                                     \
    static WritingStylesCompanion insert(QString id, QString name, QString stylePrompt) { \
        WritingStylesCompanion c;                                                          \
        c.id = std::move(id);                                                              \
        c.name = std::move(name);                                                          \
        c.stylePrompt = std::move(stylePrompt);                                            \
        return c;                                                                          \
    }

QUILLORA_DECLARE_ROW(WritingStyle, WritingStylesCompanion, "writing_styles", QUILLORA_WRITING_STYLES_COLUMNS,
                     QUILLORA_WRITING_STYLES_INSERT, QStringLiteral("id"))

using WritingStylesTable = Table<WritingStyle, WritingStylesCompanion>;

}  // namespace quillora
