#include "core/services/sync/sync_puller.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <exception>

#include "core/database/app_database.h"
#include "core/database/daos/sync_dao.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/backend_exception.h"
#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/sync_record_codec.h"
#include "core/services/sync/sync_row_error.h"
#include "core/services/sync/utc_time_text.h"
#include "core/utils/cached_utc_conversion.h"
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
// The row written carries its synced mark (`synced()`), so that it is written once.
template <typename Write>
auto applyUnlessLocalNewer(const SqlConnection& c, Records table, const QString& id, const QDateTime& remoteUpdatedAt,
                           Write write) {
    const auto local = SyncDao::updatedAtOf(c, table, id);
    if (local && CachedUtcConversion::msecsSinceEpoch(*local) > remoteUpdatedAt.toMSecsSinceEpoch()) {
        SyncDao::markPending(c, table, id);
        return false;
    }
    write();
    return true;
}

// A row from the backend as it is to be written: marked as synced at its own updated_at.
template <typename Companion>
Companion synced(Companion row, const QDateTime& updatedAt) {
    row.syncedAt = std::optional<QDateTime>(updatedAt);
    return row;
}

// The identity of a row within its table: its key columns joined ("id", "note_id:tag_id"),
// or empty when one is missing.
QString keyOf(const QJsonObject& row, const QStringList& columns) {
    QStringList parts;
    for (const QString& column : columns) {
        const QString part = textOf(row, column);
        if (part.isEmpty()) return {};
        parts << part;
    }
    return parts.join(QLatin1Char(':'));
}

const QStringList idColumns{QStringLiteral("id")};
const QStringList linkColumns{QStringLiteral("note_id"), QStringLiteral("tag_id")};

QString compact(const QJsonDocument& doc) { return QString::fromUtf8(doc.toJson(QJsonDocument::Compact)); }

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
    QHash<QString, QJsonArray> seen;  // key -> fingerprint of the state handled
    QJsonArray retry;                 // whole rows, as the backend answered them
    QStringList resume;               // stamp and key of the last row applied, while a step is not done
};

// What one step has done so far.
struct SyncPuller::StepRun {
    SyncPullResult result;
    std::optional<QDateTime> greatest;
    QHash<QString, QJsonArray> seenBefore;
    QHash<QString, QJsonArray> seen;
    QJsonArray retry;
    bool insideOverlap(const QJsonArray& print) const {
        const auto stamp = UtcTimeText::parse(print.at(0));
        return stamp && greatest && *stamp > greatest->addSecs(-cursorOverlap.count());
    }
};

QStringList SyncPuller::metaKeys() {
    QStringList keys;
    for (const char* name : {"notes", "projects", "tags", "note_tags", "tasks"})
        for (const QString& prefix : {cursorPrefix, seenPrefix, retryPrefix, resumePrefix})
            keys << prefix + QLatin1String(name);
    return keys;
}

SyncPuller::SyncPuller(AppDatabase& database, BackendClient& backend)
    : db_(database), backend_(backend) {}

QCoro::Task<SyncPuller::StepState> SyncPuller::readState(QString name) {
    auto reading = db_.run([name](const SqlConnection& c) {
        StepState state;
        if (const auto cursor = SyncDao::readMeta(c, cursorPrefix + name)) state.cursor = UtcTimeText::parse(*cursor);
        if (const auto seen = SyncDao::readMeta(c, seenPrefix + name)) {
            // [key, stamp, digest] triples; a store written before kept {key: [stamp, digest]}.
            const QJsonDocument doc = QJsonDocument::fromJson(seen->toUtf8());
            for (const QJsonValue& entry : doc.array()) {
                const QJsonArray triple = entry.toArray();
                state.seen.insert(triple.at(0).toString(), QJsonArray{triple.at(1), triple.at(2)});
            }
            const QJsonObject old = doc.object();
            for (auto it = old.begin(); it != old.end(); ++it) state.seen.insert(it.key(), it.value().toArray());
        }
        if (const auto retry = SyncDao::readMeta(c, retryPrefix + name))
            state.retry = QJsonDocument::fromJson(retry->toUtf8()).array();
        if (const auto resume = SyncDao::readMeta(c, resumePrefix + name))
            for (const QJsonValue& v : QJsonDocument::fromJson(resume->toUtf8()).array()) state.resume << v.toString();
        return state;
    });
    co_return co_await reading;
}

void SyncPuller::storeState(const SqlConnection& c, const QString& name, const StepState& state, bool withSeen,
                            const QDateTime& now) {
    if (state.cursor) SyncDao::writeMeta(c, cursorPrefix + name, UtcTimeText::format(*state.cursor), now);
    if (withSeen) {
        QJsonArray seen;
        for (auto it = state.seen.begin(); it != state.seen.end(); ++it)
            seen.append(QJsonArray{it.key(), it.value().at(0), it.value().at(1)});
        SyncDao::writeMeta(c, seenPrefix + name, compact(QJsonDocument(seen)), now);
    }
    if (state.retry.isEmpty())
        SyncDao::deleteMeta(c, {retryPrefix + name});
    else
        SyncDao::writeMeta(c, retryPrefix + name, compact(QJsonDocument(state.retry)), now);
    if (state.resume.isEmpty())
        SyncDao::deleteMeta(c, {resumePrefix + name});
    else
        SyncDao::writeMeta(c, resumePrefix + name, compact(QJsonDocument(QJsonArray::fromStringList(state.resume))), now);
}

QCoro::Task<void> SyncPuller::writeState(QString name, StepState state, bool withSeen) {
    const QDateTime now = db_.now();
    auto writing = db_.run([name, state, now, withSeen](const SqlConnection& c) {
        c.transaction([&] { storeState(c, name, state, withSeen, now); });
    });
    co_await writing;
}

QCoro::Task<QJsonArray> SyncPuller::fetch(QString table, QString columns, QStringList keyColumns,
                                          std::optional<QDateTime> cursor, QStringList position) {
    BackendSelect query{table, columns + QStringLiteral(", ") + changeStamp, std::nullopt, changeStamp, true,
                        keyColumns, position, pageRows_};
    if (cursor && position.isEmpty())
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

struct SyncPuller::Planned {
    QJsonObject row;
    QString key;
    QJsonArray print;
    std::optional<RowWork> work;
    QString failure;
};

QList<SyncPuller::Planned> SyncPuller::plan(const QList<QJsonObject>& rows, bool kept, StepRun& run, const RowKey& keyOf,
                                            const RowPlanner& planner) const {
    QList<Planned> planned;
    for (const QJsonObject& row : rows) {
        Planned one{row, keyOf(row), fingerprint(row), std::nullopt, {}};
        if (!kept && !one.key.isEmpty() && run.seenBefore.value(one.key) == one.print) {
            // Handled by an earlier run: read again only because of the overlap.
            run.seen.insert(one.key, one.print);
            continue;
        }
        try {
            if (one.key.isEmpty()) throw SyncRowError("no id");
            requiredTime(row, changeStamp);
            one.work = planner(row);
            if (!one.work) one.failure = QStringLiteral("its payload does not open");
        } catch (const SyncRowError& e) {
            one.failure = QString::fromUtf8(e.what());
        }
        planned.append(one);
    }
    return planned;
}

QCoro::Task<void> SyncPuller::applyRows(QList<Planned> planned, StepRun* run, QString kind, QString name,
                                        std::optional<StepState> state) {
    // A page is written in one transaction together with the place it ends at: one
    // commit per page, and a stored place never names rows that are not in the store. A
    // failing local write rolls the page back and ends the step.
    const QDateTime now = db_.now();
    auto applying = db_.run([planned, name, state, now](const SqlConnection& c) {
        QList<RowOutcome> outcomes;
        c.transaction([&] {
            std::optional<StepState> stored = state;
            for (const Planned& one : planned) {
                RowOutcome outcome = RowOutcome::none;
                if (one.work) {
                    outcome = (*one.work)(c);
                    outcomes.append(outcome);
                }
                // A row kept for the next run is stored with the page that kept it.
                const bool kept = !one.failure.isEmpty() || outcome == RowOutcome::unapplied;
                if (stored && kept && !one.key.isEmpty()) stored->retry.append(one.row);
            }
            if (stored) storeState(c, name, *stored, false, now);
        });
        return outcomes;
    });
    const QList<RowOutcome> outcomes = co_await applying;
    int next = 0;
    for (Planned& one : planned) {
        if (one.work) {
            const RowOutcome outcome = outcomes.at(next++);
            if (outcome == RowOutcome::applied || outcome == RowOutcome::appliedAndDeleted) ++run->result.applied;
            if (outcome == RowOutcome::deleted || outcome == RowOutcome::appliedAndDeleted) ++run->result.deletedLocal;
            if (outcome == RowOutcome::unapplied) one.failure = QStringLiteral("its note or tag is not on this device");
        }
        if (one.failure.isEmpty()) {
            run->seen.insert(one.key, one.print);
            continue;
        }
        ++run->result.notApplied;
        // A row without a key cannot be told apart from its later states: it is only reported.
        if (!one.key.isEmpty()) run->retry.append(one.row);
        Logger::print(QStringLiteral("[SYNC] %1 %2 not applied, kept for the next run: %3")
                          .arg(kind, one.key.isEmpty() ? QStringLiteral("(no id)") : one.key, one.failure));
    }
}

QCoro::Task<SyncPullResult> SyncPuller::pullTable(QString table, QString columns, QStringList keyColumns, QString kind,
                                                  RowPlanner planner) {
    const QString name = table.mid(QStringLiteral("sync_").size());
    const RowKey keyOf = [keyColumns](const QJsonObject& row) { return quillora::keyOf(row, keyColumns); };
    partial_ = {};
    auto reading = readState(name);
    const StepState before = co_await reading;
    StepRun run;
    run.greatest = before.cursor;
    run.seenBefore = before.seen;

    QSet<QString> fetchedKeys;
    // The rows kept by earlier runs, less those whose later state the backend answered.
    const auto keptRows = [&] {
        QList<QJsonObject> rows;
        for (const QJsonValue& value : before.retry)
            if (!fetchedKeys.contains(keyOf(value.toObject()))) rows.append(value.toObject());
        return rows;
    };
    const auto seenNow = [&] {
        // What was handled before and not read again stays while it is inside the overlap.
        QHash<QString, QJsonArray> seen;
        for (auto it = run.seenBefore.begin(); it != run.seenBefore.end(); ++it)
            if (!fetchedKeys.contains(it.key()) && run.insideOverlap(it.value())) seen.insert(it.key(), it.value());
        for (auto it = run.seen.begin(); it != run.seen.end(); ++it)
            if (run.insideOverlap(it.value())) seen.insert(it.key(), it.value());
        return seen;
    };
    // The state to store: after a page of a step not done yet (`resume` names its last
    // row), after a failure, or at the end. Kept rows not yet tried again stay kept.
    const auto stateNow = [&](QStringList resume, bool finished, bool withSeen) {
        QJsonArray retry = run.retry;
        if (!finished)
            for (const QJsonObject& row : keptRows()) retry.append(row);
        return StepState{run.greatest, withSeen ? seenNow() : QHash<QString, QJsonArray>{}, retry, resume};
    };

    QStringList position = before.resume;
    // The next page is asked for as soon as a page has come, so that the backend answers
    // it while this one is opened; and a page is opened while the one before is written.
    std::optional<QCoro::Task<QJsonArray>> prefetched;
    std::optional<QCoro::Task<void>> writing;
    QStringList writingEnds;  // where the page being written ends
    std::optional<QDateTime> writingGreatest;
    const auto later = [](const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
        return !a || (b && *b > *a) ? b : a;
    };
    // Every place a page was asked after: a backend that answers a page which ends where
    // an earlier one did ignored the place asked for, and would be asked for it forever.
    QSet<QString> askedAfter{position.join(QChar(0x1f))};
    std::exception_ptr failure;
    try {
        for (bool done = false; !done;) {
            QJsonArray page;
            if (prefetched) {
                page = co_await *prefetched;
                prefetched.reset();
            } else {
                auto fetching = fetch(table, columns, keyColumns, before.cursor, position);
                page = co_await fetching;
            }
            done = page.size() < pageRows_;
            QList<QJsonObject> rows;
            std::optional<QDateTime> greatest;
            for (const QJsonValue& value : page) {
                const QJsonObject row = value.toObject();
                fetchedKeys.insert(keyOf(row));
                if (const auto stamp = UtcTimeText::parse(row.value(changeStamp)); stamp && (!greatest || *stamp > *greatest))
                    greatest = stamp;
                rows.append(row);
            }
            QStringList next;
            if (!done) {
                const QJsonObject& last = rows.last();
                next << last.value(changeStamp).toString();
                for (const QString& column : keyColumns) next << textOf(last, column);
                if (!next.contains(QString())) {
                    const QString place = next.join(QChar(0x1f));
                    if (askedAfter.contains(place))
                        throw BackendException(BackendException::Kind::malformed,
                                               QStringLiteral("the backend answered the same page of %1 again").arg(table));
                    askedAfter.insert(place);
                }
                if (!next.contains(QString())) prefetched.emplace(fetch(table, columns, keyColumns, before.cursor, next));
            }
            const QList<Planned> planned = plan(rows, false, run, keyOf, planner);
            if (writing) {
                auto previous = std::move(*writing);
                writing.reset();
                co_await previous;
                // The cursor moves only past rows that were handled.
                position = writingEnds;
                run.greatest = later(run.greatest, writingGreatest);
            }
            const bool ends = done || next.contains(QString());
            // The seen rows are stored once, at the end: a step of many pages would write
            // them again and again. A step stopped before then applies them again once.
            std::optional<StepState> state;
            if (!ends) {
                state = stateNow(next, false, false);
                state->cursor = later(run.greatest, greatest);
            }
            writing.emplace(applyRows(planned, &run, kind, name, state));
            writingEnds = ends ? position : next;
            writingGreatest = greatest;
            if (!done && ends) {
                auto last = std::move(*writing);
                writing.reset();
                co_await last;
                run.greatest = later(run.greatest, greatest);
                throw SyncRowError(QStringLiteral("a page of %1 ends in a row without a change stamp or key").arg(table).toStdString());
            }
        }
        if (writing) {
            auto last = std::move(*writing);
            writing.reset();
            co_await last;
            run.greatest = later(run.greatest, writingGreatest);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A page asked for or written ahead of a failure is waited for: nothing of the step
    // is left running after it. A page that was written stays applied.
    if (writing) {
        try {
            auto last = std::move(*writing);
            writing.reset();
            co_await last;
            position = writingEnds;
            run.greatest = later(run.greatest, writingGreatest);
        } catch (...) {
        }
    }
    if (prefetched) {
        try {
            co_await *prefetched;
        } catch (...) {
        }
        prefetched.reset();
    }
    if (failure) {
        partial_ = run.result;
        // What was applied stays applied; the next run resumes after the last page that was.
        try {
            auto storing = writeState(name, stateNow(position, false, true), true);
            co_await storing;
        } catch (const std::exception& e) {
            Logger::print(QStringLiteral("[SYNC] pull of %1 could not store where it stopped: %2")
                              .arg(table, QString::fromUtf8(e.what())));
        }
        std::rethrow_exception(failure);
    }
    const QList<Planned> kept = plan(keptRows(), true, run, keyOf, planner);
    const std::optional<StepState> noState;
    auto applyingKept = applyRows(kept, &run, kind, name, noState);
    co_await applyingKept;
    auto storing = writeState(name, stateNow({}, true, true), true);
    co_await storing;
    co_return run.result;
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
        const ProjectsCompanion local =
            synced(SyncRecordCodec::deserializeProject(id, row, *payload, createdAt, updatedAt), updatedAt);
        return RowWork([id, local, updatedAt](const SqlConnection& c) {
            const bool applied = applyUnlessLocalNewer(c, Records::projects, id, updatedAt,
                                                       [&] { SyncDao::writeProject(c, local); });
            return applied ? RowOutcome::applied : RowOutcome::none;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_projects"),
                             QStringLiteral("id, is_system, ciphertext, created_at, updated_at, deleted_at"),
                             idColumns, QStringLiteral("project"), planner);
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
        const TagsCompanion local = synced(SyncRecordCodec::deserializeTag(id, row, *payload, createdAt, updatedAt), updatedAt);
        return RowWork([id, local, updatedAt](const SqlConnection& c) {
            const bool applied = applyUnlessLocalNewer(c, Records::tags, id, updatedAt,
                                                       [&] { SyncDao::writeTag(c, local); });
            return applied ? RowOutcome::applied : RowOutcome::none;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_tags"),
                             QStringLiteral("id, usage_count, ciphertext, created_at, updated_at, deleted_at"),
                             idColumns, QStringLiteral("tag"), planner);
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
        NotesCompanion local = synced(SyncRecordCodec::deserializeNote(id, row, *payload, createdAt, updatedAt), updatedAt);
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
                             idColumns, QStringLiteral("note"), planner);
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
            // Stored as the instant: left in UTC, it is written without a time-zone lookup.
            link.createdAt = createdAt;
            link.syncedAt = std::optional<QDateTime>(now);
            SyncDao::writeNoteTag(c, link);
            return RowOutcome::applied;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_note_tags"), QStringLiteral("note_id, tag_id, created_at, deleted_at"),
                             linkColumns, QStringLiteral("note_tag"), planner);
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
        const TasksCompanion local =
            synced(SyncRecordCodec::deserializeTask(id, noteId, row, *payload, createdAt, updatedAt), updatedAt);
        return RowWork([id, noteId, local, updatedAt](const SqlConnection& c) {
            if (!SyncDao::exists(c, Records::notes, noteId)) return RowOutcome::unapplied;
            const bool applied = applyUnlessLocalNewer(c, Records::tasks, id, updatedAt,
                                                       [&] { SyncDao::writeTask(c, local); });
            return applied ? RowOutcome::applied : RowOutcome::none;
        });
    };
    auto pulling = pullTable(QStringLiteral("sync_tasks"),
                             QStringLiteral("id, note_id, is_completed, ciphertext, created_at, updated_at, deleted_at"),
                             idColumns, QStringLiteral("task"), planner);
    co_return co_await pulling;
}

}  // namespace quillora
