/*
 * Turns local projects, tags, notes and tasks into sealed payload text, and opened payloads back
 * into partial rows. On the way out a serialize method lists the fields, and seal() runs that list
 * through compactJson(), encrypts it and encodes it as Base64. On the way in a deserialize method
 * reads the same key names through text(), boolean(), integer() and parseDt(), and takes a few
 * fields from the row's clear columns instead. A key renamed on one side alone would read as
 * absent on the other and fall back to its default.
 */
#include "core/services/sync/sync_record_codec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/sync_row_error.h"
#include "core/services/sync/utc_time_text.h"
#include "core/utils/whole_number.h"

namespace quillora {

namespace {

// An unset text is written as an explicit null, so the key stays in the payload; the reading side
// treats null and a missing key alike.
QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null); }

// QJsonObject::value() answers undefined for a key that is not there, so both cases count as no
// value.
bool absent(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

// It never returns, which lets the callers carry on after the check as if the type were right.
[[noreturn]] void wrongType(const QString& key, const char* expected) {
    throw SyncRowError(QStringLiteral("field \"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString());
}

// An empty string is still a value here: "" comes back as an empty text, while null or a missing
// key comes back as none.
std::optional<QString> text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return std::nullopt;
    if (!v.isString()) wrongType(key, "a text");
    return v.toString();
}

std::optional<bool> boolean(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return std::nullopt;
    if (!v.isBool()) wrongType(key, "a boolean");
    return v.toBool();
}

// JSON numbers are held as doubles, so the value must also pass WholeNumber::of. A number it turns
// down ends in the same error as a text or a boolean would.
std::optional<qint64> integer(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return std::nullopt;
    const std::optional<qint64> whole = v.isDouble() ? WholeNumber::of(v.toDouble()) : std::nullopt;
    if (!whole) wrongType(key, "an integer");
    return whole;
}

}  // namespace

// The system flag is not part of the payload; deserializeProject() reads it from the clear column
// is_system.
OrderedJson SyncRecordCodec::serializeProject(const Project& p) {
    return {{"name", p.name},
            {"description", orNull(p.description)},
            {"color", p.color},
            {"icon", p.icon},
            {"sortOrder", p.sortOrder},
            {"isArchived", p.isArchived},
            {"lastUsedAt", UtcTimeText::json(p.lastUsedAt)},
            {"synthesisText", orNull(p.synthesisText)},
            {"synthesizedAt", UtcTimeText::json(p.synthesizedAt)},
            {"context", orNull(p.context)},
            {"isLocked", p.isLocked}};
}

// The usage count stays out of the payload, since deserializeTag() takes it from the clear column
// usage_count.
OrderedJson SyncRecordCodec::serializeTag(const Tag& t) {
    return {{"name", t.name}, {"color", t.color}, {"lastFilteredAt", UtcTimeText::json(t.lastFilteredAt)}};
}

// Neither the status nor the trash time is sealed: deserializeNote() sets the first to a constant
// and leaves the second empty.
OrderedJson SyncRecordCodec::serializeNote(const Note& n) {
    return {{"title", orNull(n.title)},
            {"transcriptRaw", orNull(n.transcriptRaw)},
            {"transcriptClean", orNull(n.transcriptClean)},
            {"summaryShort", orNull(n.summaryShort)},
            {"transcriptionProvider", orNull(n.transcriptionProvider)},
            {"transcriptionLanguage", orNull(n.transcriptionLanguage)},
            {"isPinned", n.isPinned},
            {"isArchived", n.isArchived},
            {"durationMs", n.durationMs},
            {"recordedAt", UtcTimeText::format(n.recordedAt)},
            {"transcriptHash", orNull(n.transcriptHash)},
            {"summaryStatus", orNull(n.summaryStatus)},
            {"projectId", orNull(n.projectId)}};
}

// Completion travels in two places: the time is sealed here, while the yes-or-no flag is read back
// from the clear column is_completed.
OrderedJson SyncRecordCodec::serializeTask(const Task& t) {
    return {{"title", t.title},
            {"notes", orNull(t.notes)},
            {"dueDate", UtcTimeText::json(t.dueDate)},
            {"completedAt", UtcTimeText::json(t.completedAt)},
            {"nextFireAt", UtcTimeText::json(t.nextFireAt)}};
}

// Written by hand because QJsonObject sorts its keys and would lose the list's order. The pairs
// ("b", 1), ("a", null) become {"b":1,"a":null}, and an empty list becomes {}.
QByteArray SyncRecordCodec::compactJson(const OrderedJson& object) {
    QByteArray out = "{";
    for (const auto& [key, value] : object) {
        // A size of 1 means that only the opening brace is there, so the first pair gets no comma.
        if (out.size() > 1) out += ',';
        // One-element arrays let QJsonDocument write each key and value with its escaping.
        out += QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
        out += ':';
        // For the value x the document text is ["x"]; chopped(1) drops the closing bracket and
        // mid(1) the opening one, which leaves "x" with its quotes.
        out += QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    }
    return out + '}';
}

QString SyncRecordCodec::seal(const QByteArray& key, const OrderedJson& payload) {
    // Base64 is plain ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(SyncCrypto::encryptBytes(key, compactJson(payload)).toBase64());
}

// More lenient than text(): a time that cannot be read gives none instead of throwing, so it costs
// the row that one field only.
std::optional<QDateTime> SyncRecordCodec::parseDt(const QJsonValue& value) {
    const auto utc = UtcTimeText::parse(value);
    if (!utc) return std::nullopt;
    return utc->toLocalTime();
}

// Absent payload keys fall back to the defaults given here, but a key of the wrong type throws out
// of the method before any row is returned.
ProjectsCompanion SyncRecordCodec::deserializeProject(const QString& id, const QJsonObject& row,
                                                      const QJsonObject& payload, const QDateTime& createdAt,
                                                      const QDateTime& updatedAt) {
    ProjectsCompanion c = ProjectsCompanion::insert(id, text(payload, "name").value_or(QString()));
    c.description = text(payload, "description");
    c.color = text(payload, "color").value_or(QStringLiteral("#6366F1"));
    c.icon = text(payload, "icon").value_or(QStringLiteral("📁"));
    c.sortOrder = integer(payload, "sortOrder").value_or(0);
    c.isArchived = boolean(payload, "isArchived").value_or(false);
    c.isSystem = boolean(row, "is_system").value_or(false);
    c.lastUsedAt = parseDt(payload.value("lastUsedAt"));
    c.synthesisText = text(payload, "synthesisText");
    c.synthesizedAt = parseDt(payload.value("synthesizedAt"));
    c.context = text(payload, "context");
    c.isLocked = boolean(payload, "isLocked").value_or(false);
    c.createdAt = createdAt.toLocalTime();
    c.updatedAt = updatedAt.toLocalTime();
    return c;
}

TagsCompanion SyncRecordCodec::deserializeTag(const QString& id, const QJsonObject& row, const QJsonObject& payload,
                                              const QDateTime& createdAt, const QDateTime& updatedAt) {
    TagsCompanion c = TagsCompanion::insert(id, text(payload, "name").value_or(QString()));
    c.color = text(payload, "color").value_or(QStringLiteral("6366F1"));
    // Read from the clear row rather than the payload, and still checked: a usage_count that is
    // not an integer rejects the whole tag.
    c.usageCount = integer(row, "usage_count").value_or(0);
    c.lastFilteredAt = parseDt(payload.value("lastFilteredAt"));
    c.createdAt = createdAt.toLocalTime();
    c.updatedAt = updatedAt.toLocalTime();
    return c;
}

NotesCompanion SyncRecordCodec::deserializeNote(const QString& id, const QJsonObject& row, const QJsonObject& payload,
                                                const QDateTime& createdAt, const QDateTime& updatedAt) {
    NotesCompanion c = NotesCompanion::insert(id);
    c.status = QStringLiteral("synced");
    c.title = text(payload, "title");
    c.transcriptRaw = text(payload, "transcriptRaw");
    c.transcriptClean = text(payload, "transcriptClean");
    c.summaryShort = text(payload, "summaryShort");
    c.transcriptionProvider = text(payload, "transcriptionProvider");
    c.transcriptionLanguage = text(payload, "transcriptionLanguage");
    c.transcriptHash = text(payload, "transcriptHash");
    c.summaryStatus = text(payload, "summaryStatus");
    c.durationMs = integer(payload, "durationMs").value_or(0);
    c.isPinned = boolean(payload, "isPinned").value_or(false);
    c.isArchived = boolean(payload, "isArchived").value_or(false);
    // The sealed project id wins. The clear column project_id is used only when the payload has
    // null or no key: a null payload beside a row with "p1" gives "p1".
    const std::optional<QString> payloadProject = text(payload, "projectId");
    c.projectId = payloadProject ? payloadProject : text(row, "project_id");
    c.trashedAt = std::optional<QDateTime>();
    // A note whose recording time is missing or unreadable takes its creation time, so the field
    // is filled either way.
    c.recordedAt = parseDt(payload.value("recordedAt")).value_or(createdAt.toLocalTime());
    c.createdAt = createdAt.toLocalTime();
    c.updatedAt = updatedAt.toLocalTime();
    return c;
}

TasksCompanion SyncRecordCodec::deserializeTask(const QString& id, const QString& noteId, const QJsonObject& row,
                                                const QJsonObject& payload, const QDateTime& createdAt,
                                                const QDateTime& updatedAt) {
    // The note id comes from the caller, because the payload written by serializeTask() does not
    // hold it.
    TasksCompanion c = TasksCompanion::insert(id, noteId, text(payload, "title").value_or(QString()));
    c.notes = text(payload, "notes");
    c.dueDate = parseDt(payload.value("dueDate"));
    c.completedAt = parseDt(payload.value("completedAt"));
    c.nextFireAt = parseDt(payload.value("nextFireAt"));
    c.isCompleted = boolean(row, "is_completed").value_or(false);
    c.createdAt = createdAt.toLocalTime();
    c.updatedAt = updatedAt.toLocalTime();
    return c;
}

}  // namespace quillora
