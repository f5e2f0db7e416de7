#include "core/services/sync/sync_puller.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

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

// A time every row must carry; throws SyncRowError naming what is missing.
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

// The conflict rule: the local row wins only when its updated_at is strictly later. A
// local row that wins and was already sent goes back to the backend, which now holds an
// older state (an offline edit pushed late), so that every device ends on the newer one.
template <typename Write>
auto applyUnlessLocalNewer(const SqlConnection& c, Records table, const QString& id, const QDateTime& remoteUpdatedAt,
                           Write write) {
    const auto local = SyncDao::updatedAtOf(c, table, id);
    if (local && local->toUTC() > remoteUpdatedAt) {
        SyncDao::markPending(c, table, id);
        return false;
    }
    write();
    SyncDao::markSynced(c, table, id, remoteUpdatedAt);
    return true;
}

QString idKey(const QJsonObject& row) { return textOf(row, QStringLiteral("id")); }

QString linkKey(const QJsonObject& row) {
    const QString note = textOf(row, QStringLiteral("note_id"));
    const QString tag = textOf(row, QStringLiteral("tag_id"));
    return note.isEmpty() || tag.isEmpty() ? QString() : note + QLatin1Char(':') + tag;
}

// What a handled row looked like: its change stamp (to drop it once the overlap has moved
// past) and a digest of the whole row, so that only the very same state is passed over.
QJsonArray fingerprint(const QJsonObject& row) {
    const QByteArray digest =
        QCryptographicHash::hash(QJsonDocument(row).toJson(QJsonDocument::Compact), QCryptographicHash::Sha256);
    return {row.value(SyncPuller::changeStamp), QString::fromLatin1(digest.toBase64())};
}

}  // namespace

struct SyncPuller::StepState {
    std::optional<QDateTime> cursor;
    QJsonObject seen;  // key -> fingerprint of the state handled
    QJsonArray retry;  // whole rows, as the backend answered them
};

QStringList SyncPuller::metaKeys() {
    QStringList keys;
    for (const char* name : {"notes", "projects", "tags", "note_tags", "tasks"})
        for (const QString& prefix : {cursorPrefix, seenPrefix, retryPrefix}) keys << prefix + QLatin1String(name);
    return keys;
}

SyncPuller::SyncPuller(AppDatabase& database, BackendClient& backend)
    : db_(database), backend_(backend) {}

QCoro::Task<SyncPuller::StepState> SyncPuller::readState(QString name) {
    auto reading = db_.run([name](const SqlConnection& c) {
        StepState state;
        if (const auto cursor = SyncDao::readMeta(c, cursorPrefix + name)) state.cursor = UtcTimeText::parse(*cursor);
        if (const auto seen = SyncDao::readMeta(c, seenPrefix + name))
            state.seen = QJsonDocument::fromJson(seen->toUtf8()).object();
        if (const auto retry = SyncDao::readMeta(c, retryPrefix + name))
            state.retry = QJsonDocument::fromJson(retry->toUtf8()).array();
        return state;
    });
    co_return co_await reading;
}

QCoro::Task<void> SyncPuller::writeState(QString name, StepState state) {
    const QDateTime now = db_.now();
    auto writing = db_.run([name, state, now](const SqlConnection& c) {
        if (state.cursor) SyncDao::writeMeta(c, cursorPrefix + name, UtcTimeText::format(*state.cursor), now);
        SyncDao::writeMeta(c, seenPrefix + name, QString::fromUtf8(QJsonDocument(state.seen).toJson(QJsonDocument::Compact)), now);
        if (state.retry.isEmpty())
            SyncDao::deleteMeta(c, {retryPrefix + name});
        else
            SyncDao::writeMeta(c, retryPrefix + name,
                               QString::fromUtf8(QJsonDocument(state.retry).toJson(QJsonDocument::Compact)), now);
    });
    co_await writing;
}

QCoro::Task<QJsonArray> SyncPuller::fetch(QString table, QString columns, std::optional<QDateTime> cursor) {
    BackendSelect query{table, columns + QStringLiteral(", ") + changeStamp, std::nullopt, changeStamp, true};
    if (cursor)
        query.greaterThan = QPair<QString, QString>(changeStamp, UtcTimeText::format(cursor->addSecs(-cursorOverlap.count())));
    auto selecting = backend_.select(query);
    co_return co_await selecting;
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

QCoro::Task<SyncPullResult> SyncPuller::pullTable(QString table, QString columns, QString kind, RowKey keyOf,
                                                  RowPlanner planner) {
    const QString name = table.mid(QStringLiteral("sync_").size());
    auto reading = readState(name);
    const StepState before = co_await reading;
    auto fetching = fetch(table, columns, before.cursor);
    const QJsonArray fetched = co_await fetching;

    // The rows kept by earlier runs go first (they are older), unless the backend now
    // holds a later state of the same row.
    struct Candidate {
        QJsonObject row;
        QString key;
        bool kept;
    };
    QList<Candidate> candidates;
    QSet<QString> fetchedKeys;
    for (const QJsonValue& value : fetched) fetchedKeys.insert(keyOf(value.toObject()));
    for (const QJsonValue& value : before.retry) {
        const QJsonObject row = value.toObject();
        if (!fetchedKeys.contains(keyOf(row))) candidates.append({row, keyOf(row), true});
    }
    std::optional<QDateTime> greatest = before.cursor;
    for (const QJsonValue& value : fetched) {
        const QJsonObject row = value.toObject();
        if (const auto stamp = UtcTimeText::parse(row.value(changeStamp)); stamp && (!greatest || *stamp > *greatest))
            greatest = stamp;
        candidates.append({row, keyOf(row), false});
    }

    SyncPullResult result;
    StepState after{greatest, {}, {}};
    const auto insideOverlap = [&](const QJsonArray& print) {
        const auto stamp = UtcTimeText::parse(print.at(0));
        return stamp && greatest && *stamp > greatest->addSecs(-cursorOverlap.count());
    };
    for (auto it = before.seen.begin(); it != before.seen.end(); ++it)
        if (!fetchedKeys.contains(it.key()) && insideOverlap(it.value().toArray())) after.seen.insert(it.key(), it.value());

    // Rows are written in batches, one commit each: a commit per row would wait on the
    // disk per row. A failing local write rolls its batch back and ends the step.
    constexpr int batchSize = 250;
    for (int from = 0; from < candidates.size(); from += batchSize) {
        struct Planned {
            const Candidate* candidate;
            QJsonArray print;
            std::optional<RowWork> work;
            QString failure;
        };
        QList<Planned> batch;
        for (int i = from; i < std::min<int>(from + batchSize, candidates.size()); ++i) {
            const Candidate& candidate = candidates[i];
            Planned planned{&candidate, fingerprint(candidate.row), std::nullopt, {}};
            if (!candidate.kept && !candidate.key.isEmpty() && before.seen.value(candidate.key).toArray() == planned.print) {
                // Handled by an earlier run: read again only because of the overlap.
                if (insideOverlap(planned.print)) after.seen.insert(candidate.key, planned.print);
                continue;
            }
            try {
                if (candidate.key.isEmpty()) throw SyncRowError("no id");
                requiredTime(candidate.row, changeStamp);
                planned.work = planner(candidate.row);
                if (!planned.work) planned.failure = QStringLiteral("its payload does not open");
            } catch (const SyncRowError& e) {
                planned.failure = QString::fromUtf8(e.what());
            }
            batch.append(planned);
        }
        QList<RowWork> works;
        for (const Planned& planned : batch)
            if (planned.work) works.append(*planned.work);
        auto applying = db_.run([works](const SqlConnection& c) {
            QList<RowOutcome> outcomes;
            c.transaction([&] {
                for (const RowWork& work : works) outcomes.append(work(c));
            });
            return outcomes;
        });
        const QList<RowOutcome> outcomes = co_await applying;
        int next = 0;
        for (Planned& planned : batch) {
            if (planned.work) {
                const RowOutcome outcome = outcomes.at(next++);
                if (outcome == RowOutcome::applied || outcome == RowOutcome::appliedAndDeleted) ++result.applied;
                if (outcome == RowOutcome::deleted || outcome == RowOutcome::appliedAndDeleted) ++result.deletedLocal;
                if (outcome == RowOutcome::unapplied) planned.failure = QStringLiteral("its note or tag is not on this device");
            }
            const Candidate& candidate = *planned.candidate;
            if (planned.failure.isEmpty()) {
                if (insideOverlap(planned.print)) after.seen.insert(candidate.key, planned.print);
                continue;
            }
            ++result.notApplied;
            // A row without a key cannot be told apart from its later states: it is only reported.
            if (!candidate.key.isEmpty()) after.retry.append(candidate.row);
            Logger::print(QStringLiteral("[SYNC] %1 %2 not applied, kept for the next run: %3")
                              .arg(kind, candidate.key.isEmpty() ? QStringLiteral("(no id)") : candidate.key,
                                   planned.failure));
        }
    }
    auto writing = writeState(name, after);
    co_await writing;
    co_return result;
}

QCoro::Task<SyncPullResult> SyncPuller::pullProjects(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        if (isDeleted(row))
            return RowWork([id](const SqlConnection& c) {
                const bool deleted = SyncDao::deleteProjectUnlessSystem(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("project"), id);
                return deleted ? RowOutcome::deleted : RowOutcome::none;
            });
        const QDateTime updatedAt = requiredTime(row, QStringLiteral("updated_at"));
        const auto payload = open(key, row, QStringLiteral("project"), id);
        if (!payload) return std::nullopt;
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        const ProjectsCompanion local = SyncRecordCodec::deserializeProject(id, row, *payload, createdAt, updatedAt);
        return RowWork([id, local, updatedAt](const SqlConnection& c) {
            const bool applied = applyUnlessLocalNewer(c, Records::projects, id, updatedAt,
                                                       [&] { SyncDao::writeProject(c, local); });
            return applied ? RowOutcome::applied : RowOutcome::none;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_projects"),
                             QStringLiteral("id, is_system, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("project"), idKey, planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullTags(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        if (isDeleted(row))
            return RowWork([id](const SqlConnection& c) {
                const bool deleted = SyncDao::deleteTag(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("tag"), id);
                return deleted ? RowOutcome::deleted : RowOutcome::none;
            });
        const QDateTime updatedAt = requiredTime(row, QStringLiteral("updated_at"));
        const auto payload = open(key, row, QStringLiteral("tag"), id);
        if (!payload) return std::nullopt;
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        const TagsCompanion local = SyncRecordCodec::deserializeTag(id, row, *payload, createdAt, updatedAt);
        return RowWork([id, local, updatedAt](const SqlConnection& c) {
            const bool applied = applyUnlessLocalNewer(c, Records::tags, id, updatedAt,
                                                       [&] { SyncDao::writeTag(c, local); });
            return applied ? RowOutcome::applied : RowOutcome::none;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_tags"),
                             QStringLiteral("id, usage_count, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("tag"), idKey, planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullNotes(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        const bool deleted = isDeleted(row);
        // Only a row whose ciphertext is gone is a deletion for good; a payload that does
        // not open is damage (or another key) and must never cost the local note.
        if (textOf(row, QStringLiteral("ciphertext")).isEmpty()) {
            if (!deleted) throw SyncRowError("no ciphertext");
            return RowWork([id](const SqlConnection& c) {
                const bool gone = SyncDao::deleteNote(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("note"), id);
                return gone ? RowOutcome::deleted : RowOutcome::none;
            });
        }
        const QDateTime updatedAt = requiredTime(row, QStringLiteral("updated_at"));
        const auto payload = open(key, row, QStringLiteral("note"), id);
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
            if (!applyUnlessLocalNewer(c, Records::notes, id, updatedAt, [&] { SyncDao::writeNote(c, local); }))
                return RowOutcome::none;
            if (!deleted) return RowOutcome::applied;
            SyncDao::deleteTombstone(c, QStringLiteral("note"), id);
            return RowOutcome::appliedAndDeleted;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_notes"),
                             QStringLiteral("id, project_id, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("note"), idKey, planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullNoteTags() {
    const RowPlanner planner = [this](const QJsonObject& row) -> std::optional<RowWork> {
        const QString noteId = requiredText(row, QStringLiteral("note_id"));
        const QString tagId = requiredText(row, QStringLiteral("tag_id"));
        if (isDeleted(row))
            return RowWork([noteId, tagId](const SqlConnection& c) {
                const bool gone = SyncDao::deleteNoteTag(c, noteId, tagId);
                SyncDao::deleteTombstone(c, QStringLiteral("note_tag"), noteId + QLatin1Char(':') + tagId);
                return gone ? RowOutcome::deleted : RowOutcome::none;
            });
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        const QDateTime now = db_.now();
        return RowWork([noteId, tagId, createdAt, now](const SqlConnection& c) {
            if (!SyncDao::exists(c, Records::notes, noteId) || !SyncDao::exists(c, Records::tags, tagId))
                return RowOutcome::unapplied;
            NoteTagsCompanion link = NoteTagsCompanion::insert(noteId, tagId);
            link.createdAt = createdAt.toLocalTime();
            link.syncedAt = std::optional<QDateTime>(now);
            SyncDao::writeNoteTag(c, link);
            return RowOutcome::applied;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_note_tags"), QStringLiteral("note_id, tag_id, created_at, deleted_at"),
                             QStringLiteral("note_tag"), linkKey, planner);
    co_return co_await pulling;
}

QCoro::Task<SyncPullResult> SyncPuller::pullTasks(QByteArray key) {
    const RowPlanner planner = [this, key](const QJsonObject& row) -> std::optional<RowWork> {
        const QString id = requiredText(row, QStringLiteral("id"));
        if (isDeleted(row))
            return RowWork([id](const SqlConnection& c) {
                const bool gone = SyncDao::deleteTask(c, id);
                SyncDao::deleteTombstone(c, QStringLiteral("task"), id);
                return gone ? RowOutcome::deleted : RowOutcome::none;
            });
        const QDateTime updatedAt = requiredTime(row, QStringLiteral("updated_at"));
        const QString noteId = requiredText(row, QStringLiteral("note_id"));
        const auto payload = open(key, row, QStringLiteral("task"), id);
        if (!payload) return std::nullopt;
        const QDateTime createdAt = requiredTime(row, QStringLiteral("created_at"));
        const TasksCompanion local = SyncRecordCodec::deserializeTask(id, noteId, row, *payload, createdAt, updatedAt);
        return RowWork([id, noteId, local, updatedAt](const SqlConnection& c) {
            if (!SyncDao::exists(c, Records::notes, noteId)) return RowOutcome::unapplied;
            const bool applied = applyUnlessLocalNewer(c, Records::tasks, id, updatedAt,
                                                       [&] { SyncDao::writeTask(c, local); });
            return applied ? RowOutcome::applied : RowOutcome::none;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_tasks"),
                             QStringLiteral("id, note_id, is_completed, ciphertext, created_at, updated_at, deleted_at"),
                             QStringLiteral("task"), idKey, planner);
    co_return co_await pulling;
}

}  // namespace quillora
