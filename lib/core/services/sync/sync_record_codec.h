#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <optional>

#include "core/database/tables/notes_table.h"
#include "core/database/tables/projects_table.h"
#include "core/database/tables/tags_table.h"
#include "core/database/tables/tasks_table.h"

namespace quillora {

// A JSON object whose keys keep the order they were added in.
using OrderedJson = QList<QPair<QString, QJsonValue>>;

// The sealed payloads of synchronised records: which local fields travel under which
// key, and how a payload from another device becomes a partial local row. Opened
// payloads are checked field by field: a key of the wrong type makes the whole row
// invalid (SyncRowError) rather than overwrite a good local value with a default.
class SyncRecordCodec {
public:
    static OrderedJson serializeProject(const Project& project);
    static OrderedJson serializeTag(const Tag& tag);
    static OrderedJson serializeNote(const Note& note);
    static OrderedJson serializeTask(const Task& task);

    // Compact JSON text in UTF-8, keys in their order.
    static QByteArray compactJson(const OrderedJson& object);
    // The sealed payload text of the ciphertext column.
    static QString seal(const QByteArray& key, const OrderedJson& payload);

    // `row` holds the clear columns of the backend row; its id and times are read by the caller.
    static ProjectsCompanion deserializeProject(const QString& id, const QJsonObject& row, const QJsonObject& payload,
                                                const QDateTime& createdAt, const QDateTime& updatedAt);
    static TagsCompanion deserializeTag(const QString& id, const QJsonObject& row, const QJsonObject& payload,
                                        const QDateTime& createdAt, const QDateTime& updatedAt);
    // Written with no trash time; the pull sets it from the row's deleted_at.
    static NotesCompanion deserializeNote(const QString& id, const QJsonObject& row, const QJsonObject& payload,
                                          const QDateTime& createdAt, const QDateTime& updatedAt);
    static TasksCompanion deserializeTask(const QString& id, const QString& noteId, const QJsonObject& row,
                                          const QJsonObject& payload, const QDateTime& createdAt,
                                          const QDateTime& updatedAt);

    // A payload time: none for a value that is not text or a text that does not parse.
    static std::optional<QDateTime> parseDt(const QJsonValue& value);
};

}  // namespace quillora
