#include "core/services/sync/sync_puller.h"

#include "core/database/app_database.h"
#include "core/database/daos/sync_dao.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/sync_record_codec.h"
#include "core/services/sync/sync_row_error.h"
#include "core/services/sync/utc_time_text.h"
#include "core/utils/logger.h"

namespace quillora {

namespace {

using Records = SyncDao::Records;

QString textOf(const QJsonObject& row, const QString& column) {
    const QJsonValue v = row.value(column);
    return v.isString() ? v.toString() : QString();
}

// The id and cursor time every row must carry; throws SyncRowError naming what is missing.
QDateTime requiredTime(const QJsonObject& row, const QString& column) {
    const auto time = UtcTimeText::parse(row.value(column));
    if (!time) throw SyncRowError(QStringLiteral("no valid %1").arg(column).toStdString());
    return *time;
}

QString requiredText(const QJsonObject& row, const QString& column) {
    const QString text = textOf(row, column);
    if (text.isEmpty()) throw SyncRowError(QStringLiteral("no %1").arg(column).toStdString());
    return text;
}

bool isDeleted(const QJsonObject& row) {
    const QJsonValue v = row.value(QStringLiteral("deleted_at"));
    return !(v.isNull() || v.isUndefined());
}

// The conflict rule: the local row wins only when its updated_at is strictly later.
bool localIsNewer(const SqlConnection& c, Records table, const QString& id, const QDateTime& remoteUpdatedAt) {
    const auto local = SyncDao::updatedAtOf(c, table, id);
    return local && local->toUTC() > remoteUpdatedAt;
}

void keepGreatest(std::optional<QDateTime>& greatest, const QDateTime& time) {
    if (!greatest || time > *greatest) greatest = time;
}

}  // namespace

SyncPuller::SyncPuller(AppDatabase& database, BackendClient& backend)
    : db_(database), backend_(backend) {}

QCoro::Task<QJsonArray> SyncPuller::fetch(QString table, QString columns, QString cursorColumn) {
    const QString key = cursorPrefix + table.mid(QStringLiteral("sync_").size());
    auto reading = db_.run([key](const SqlConnection& c) { return SyncDao::readMeta(c, key); });
    const std::optional<QString> cursor = co_await reading;
    BackendSelect query{table, columns, std::nullopt, cursorColumn, true};
    if (cursor && !cursor->isEmpty()) query.greaterThan = QPair<QString, QString>(cursorColumn, *cursor);
    auto selecting = backend_.select(query);
    co_return co_await selecting;
}

QCoro::Task<void> SyncPuller::moveCursor(QString table, std::optional<QDateTime> greatest) {
    if (!greatest) co_return;
    const QString key = cursorPrefix + table.mid(QStringLiteral("sync_").size());
    const QString value = UtcTimeText::format(*greatest);
    const QDateTime now = db_.now();
    auto writing = db_.run([key, value, now](const SqlConnection& c) { SyncDao::writeMeta(c, key, value, now); });
    co_await writing;
}

std::optional<QJsonObject> SyncPuller::open(const QByteArray& key, const QJsonObject& row, const QString& kind,
                                            const QString& id) const {
    try {
        return SyncCrypto::decryptBase64ToJson(key, textOf(row, QStringLiteral("ciphertext")));
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[SYNC] decrypt failed for %1 %2: %3").arg(kind, id, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

void SyncPuller::skip(SyncPullResult& result, const QString& kind, const QString& reason) const {
    ++result.skipped;
    Logger::print(QStringLiteral("[SYNC] skipped malformed %1 row: %2").arg(kind, reason));
}

QCoro::Task<SyncPullResult> SyncPuller::pullTable(QString table, QString columns, QString cursorColumn, QString kind,
                                                  RowPlanner planner) {
    auto fetching = fetch(table, columns, cursorColumn);
    const QJsonArray rows = co_await fetching;
    SyncPullResult result;
    std::optional<QDateTime> greatest;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString id = textOf(row, QStringLiteral("id"));
        std::optional<RowWork> work;
        try {
            const QDateTime cursorTime = requiredTime(row, cursorColumn);
            keepGreatest(greatest, cursorTime);
            work = planner(row, cursorTime);
        } catch (const SyncRowError& e) {
            skip(result, kind, (id.isEmpty() ? QString() : id + QStringLiteral(": ")) + QString::fromUtf8(e.what()));
        }
        if (!work) continue;
        auto applying = db_.run(*work);
        const RowOutcome outcome = co_await applying;
        if (outcome == RowOutcome::applied || outcome == RowOutcome::appliedAndDeleted) ++result.applied;
        if (outcome == RowOutcome::deleted || outcome == RowOutcome::appliedAndDeleted) ++result.deletedLocal;
    }
    auto moving = moveCursor(table, greatest);
    co_await moving;
    co_return result;
}

QCoro::Task<SyncPullResult> SyncPuller::pullProjects(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row, const QDateTime& updatedAt) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        if (isDeleted(row))
            return RowWork([id](const SqlConnection& c) {
                const bool deleted = SyncDao::deleteProjectUnlessSystem(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("project"), id);
                return deleted ? RowOutcome::deleted : RowOutcome::none;
            });
        const auto payload = open(key, row, QStringLiteral("project"), id);
        if (!payload) return std::nullopt;
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        const ProjectsCompanion local = SyncRecordCodec::deserializeProject(id, row, *payload, createdAt, updatedAt);
        return RowWork([id, local, updatedAt](const SqlConnection& c) {
            if (localIsNewer(c, Records::projects, id, updatedAt)) return RowOutcome::none;
            SyncDao::writeProject(c, local);
            SyncDao::markSynced(c, Records::projects, id, updatedAt);
            return RowOutcome::applied;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_projects"),
                             QStringLiteral("id, is_system, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("updated_at"), QStringLiteral("project"), planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullTags(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row, const QDateTime& updatedAt) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        if (isDeleted(row))
            return RowWork([id](const SqlConnection& c) {
                const bool deleted = SyncDao::deleteTag(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("tag"), id);
                return deleted ? RowOutcome::deleted : RowOutcome::none;
            });
        const auto payload = open(key, row, QStringLiteral("tag"), id);
        if (!payload) return std::nullopt;
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        const TagsCompanion local = SyncRecordCodec::deserializeTag(id, row, *payload, createdAt, updatedAt);
        return RowWork([id, local, updatedAt](const SqlConnection& c) {
            if (localIsNewer(c, Records::tags, id, updatedAt)) return RowOutcome::none;
            SyncDao::writeTag(c, local);
            SyncDao::markSynced(c, Records::tags, id, updatedAt);
            return RowOutcome::applied;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_tags"),
                             QStringLiteral("id, usage_count, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("updated_at"), QStringLiteral("tag"), planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullNotes(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row, const QDateTime& updatedAt) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        std::optional<QJsonObject> payload;
        if (!textOf(row, QStringLiteral("ciphertext")).isEmpty()) payload = open(key, row, QStringLiteral("note"), id);
        const bool deleted = isDeleted(row);
        if (deleted && !payload)
            return RowWork([id](const SqlConnection& c) {
                const bool gone = SyncDao::deleteNote(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("note"), id);
                return gone ? RowOutcome::deleted : RowOutcome::none;
            });
        if (!payload) return std::nullopt;
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        NotesCompanion local = SyncRecordCodec::deserializeNote(id, row, *payload, createdAt, updatedAt);
        if (deleted) {
            const auto trashedAt = UtcTimeText::parse(row.value(QStringLiteral("deleted_at")));
            local.trashedAt = trashedAt ? std::optional<QDateTime>(trashedAt->toLocalTime()) : std::nullopt;
        }
        return RowWork([id, local, updatedAt, deleted](const SqlConnection& c) {
            // This device deleted the note for good: its own tombstone coming back must
            // not bring the note back into the trash.
            if (deleted && !SyncDao::exists(c, Records::notes, id) && SyncDao::hasTombstone(c, QStringLiteral("note"), id)) {
                SyncDao::deleteTombstone(c, QStringLiteral("note"), id);
                return RowOutcome::none;
            }
            if (localIsNewer(c, Records::notes, id, updatedAt)) return RowOutcome::none;
            SyncDao::writeNote(c, local);
            SyncDao::markSynced(c, Records::notes, id, updatedAt);
            if (!deleted) return RowOutcome::applied;
            SyncDao::deleteTombstone(c, QStringLiteral("note"), id);
            return RowOutcome::appliedAndDeleted;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_notes"),
                             QStringLiteral("id, project_id, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("updated_at"), QStringLiteral("note"), planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullNoteTags() {
    const RowPlanner planner = [this](const QJsonObject& row, const QDateTime& createdAt) -> std::optional<RowWork> {
        const QString noteId = requiredText(row, QStringLiteral("note_id"));
        const QString tagId = requiredText(row, QStringLiteral("tag_id"));
        const QDateTime now = db_.now();
        if (isDeleted(row))
            return RowWork([noteId, tagId](const SqlConnection& c) {
                const bool gone = SyncDao::deleteNoteTag(c, noteId, tagId);
                SyncDao::deleteTombstone(c, QStringLiteral("note_tag"), noteId + QLatin1Char(':') + tagId);
                return gone ? RowOutcome::deleted : RowOutcome::none;
            });
        return RowWork([noteId, tagId, createdAt, now](const SqlConnection& c) {
            if (!SyncDao::exists(c, Records::notes, noteId) || !SyncDao::exists(c, Records::tags, tagId))
                return RowOutcome::none;
            NoteTagsCompanion link = NoteTagsCompanion::insert(noteId, tagId);
            link.createdAt = createdAt.toLocalTime();
            link.syncedAt = std::optional<QDateTime>(now);
            SyncDao::writeNoteTag(c, link);
            return RowOutcome::applied;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_note_tags"), QStringLiteral("note_id, tag_id, created_at, deleted_at"),
                             QStringLiteral("created_at"), QStringLiteral("note_tag"), planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullTasks(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row, const QDateTime& updatedAt) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        if (isDeleted(row))
            return RowWork([id](const SqlConnection& c) {
                const bool gone = SyncDao::deleteTask(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("task"), id);
                return gone ? RowOutcome::deleted : RowOutcome::none;
            });
        const auto payload = open(key, row, QStringLiteral("task"), id);
        if (!payload) return std::nullopt;
        const QString noteId = textOf(row, QStringLiteral("note_id"));
        if (noteId.isEmpty()) return std::nullopt;
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        const TasksCompanion local = SyncRecordCodec::deserializeTask(id, noteId, row, *payload, createdAt, updatedAt);
        return RowWork([id, noteId, local, updatedAt](const SqlConnection& c) {
            if (localIsNewer(c, Records::tasks, id, updatedAt)) return RowOutcome::none;
            if (!SyncDao::exists(c, Records::notes, noteId)) return RowOutcome::none;
            SyncDao::writeTask(c, local);
            SyncDao::markSynced(c, Records::tasks, id, updatedAt);
            return RowOutcome::applied;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_tasks"),
                             QStringLiteral("id, note_id, is_completed, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("updated_at"), QStringLiteral("task"), planner);
    co_return co_await pulling;
}

}  // namespace quillora
