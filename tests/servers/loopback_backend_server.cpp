/*
 * Plays a hosted sync backend on loopback HTTP: sign-in, table reads and writes, and device
 * functions, with each user kept to their own rows. A request passes the optional interceptor, the
 * API key check and then either the sign-in part or the token check, before it reaches a table or
 * function. Rows live in LoopbackTable objects until keepStateInPostgres succeeds; after that the
 * same requests go to the PostgreSQL store. Sign-in shares the token maps and the clock with the
 * rest, so sessions it opens are valid for table requests at once. In memory, writes to sync
 * tables put the server's time in the change stamp, and ordered reads use that stamp as an index.
 */
#include "servers/loopback_backend_server.h"

#include <QHash>
#include <QJsonDocument>
#include <QUrl>
#include <limits>

#include "core/services/sync/utc_time_text.h"
#include "servers/postgres_backend_store.h"
#include "servers/rest_query.h"
#include "support/postgres_backend.h"

namespace quillora::test {

namespace {

using Response = LoopbackHttpServer::Response;

// Columns named here are compared as moments and rewritten to one text form when stored. A time
// column left out would be compared as plain text.
const QSet<QString> timeColumns{"created_at", "updated_at", "deleted_at", "first_seen", "last_seen",
                                "server_updated_at"};
// Only these tables carry a change stamp and refuse to go back to an older state. They must also
// be in knownTables, or requests for them end in 404.
const QSet<QString> syncTables{"sync_projects", "sync_tags", "sync_notes", "sync_note_tags", "sync_tasks"};
const QSet<QString> knownTables{"sync_projects", "sync_tags",     "sync_notes",          "sync_note_tags",
                                "sync_tasks",    "sync_devices", "encrypted_master_keys"};

Response error(int status, const QString& message) {
    QJsonObject body{{"message", message}};
    return Response::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The answer's own time form: offset "+00:00", milliseconds only when present. Written
// by hand: every time of every row written passes through here.
QString backendTime(const QDateTime& time) {
    // Converting first makes the fixed "+00:00" true: 14:30 at +02:00 is written as
    // 12:30:00+00:00, and with 250 ms as 12:30:00.250+00:00.
    const QDateTime utc = time.toUTC();
    const QDate d = utc.date();
    const QTime t = utc.time();
    // Years outside 1 to 9999 do not fit the plain four-digit form below, so Qt's formatter writes
    // them.
    if (d.year() < 1 || d.year() > 9999) {
        QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (t.msec() != 0) text += utc.toString(QStringLiteral(".zzz"));
        return text + QStringLiteral("+00:00");
    }
    if (t.msec() != 0)
        return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d+00:00", d.year(), d.month(), d.day(), t.hour(),
                                 t.minute(), t.second(), t.msec());
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d+00:00", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

// Returns a list, not a map, because one column may be filtered twice, as with a lower and an
// upper bound, and the order of the parameters is kept.
QList<QPair<QString, QString>> queryOf(const QByteArray& target) {
    QList<QPair<QString, QString>> out;
    const int mark = target.indexOf('?');
    if (mark < 0) return out;
    for (const QByteArray& part : target.mid(mark + 1).split('&')) {
        if (part.isEmpty()) continue;
        // The text is split before it is decoded, so an encoded separator stays part of its value:
        // a=eq.x%26y gives "a" and "eq.x&y". Only the first equals sign divides, and a part
        // without one gets an empty value.
        const int eq = part.indexOf('=');
        const QByteArray name = eq < 0 ? part : part.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
        out.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return out;
}

// Returns a negative number, zero or a positive number, as the stored value is before, equal to or
// after the wanted one.
int compareValues(const QString& column, const QJsonValue& stored, const QString& wanted) {
    if (timeColumns.contains(column)) {
        const auto a = quillora::UtcTimeText::parse(stored);
        const auto b = quillora::UtcTimeText::parse(wanted);
        // A value that is no time sorts before one that is, and two such values count as equal,
        // which keeps the order consistent for sorting.
        if (!a || !b) return a ? 1 : (b ? -1 : 0);
        return *a < *b ? -1 : (*a > *b ? 1 : 0);
    }
    // Numbers and booleans are compared by their text, so a stored true equals "true", and 10
    // comes before 9.
    const QString text = stored.isString() ? stored.toString() : stored.toVariant().toString();
    return QString::compare(text, wanted);
}

// Walks the condition tree recursively. A group of kind all with no children holds, and a group of
// kind any with no children does not.
bool holds(const QJsonObject& row, const RestCondition& condition) {
    switch (condition.kind) {
    case RestCondition::Kind::all:
        return std::all_of(condition.children.begin(), condition.children.end(),
                           [&](const RestCondition& c) { return holds(row, c); });
    case RestCondition::Kind::any:
        return std::any_of(condition.children.begin(), condition.children.end(),
                           [&](const RestCondition& c) { return holds(row, c); });
    case RestCondition::Kind::compare:
        break;
    }
    const QJsonValue stored = row.value(condition.column);
    // As in SQL, a comparison with null is never true, so a row without the column fails eq, gt
    // and the less-than case alike.
    if (stored.isNull() || stored.isUndefined()) return false;
    const int c = compareValues(condition.column, stored, condition.value);
    if (condition.op == "eq") return c == 0;
    if (condition.op == "gt") return c > 0;
    // Each op other than eq and gt ends here as less than; a further operator needs its own branch
    // above.
    return c < 0;
}

bool matches(const QJsonObject& row, const QList<RestCondition>& filters) {
    return std::all_of(filters.begin(), filters.end(), [&](const RestCondition& c) { return holds(row, c); });
}

// Puts rows in the order a read asks for (stably: ties keep the order the rows were
// written in). Times are parsed once per row, not once per comparison.
void sortRows(QList<QJsonObject>& rows, const QList<RestOrder>& order) {
    if (order.isEmpty() || rows.size() < 2) return;
    struct Keyed {
        QList<std::optional<QDateTime>> times;
        QJsonObject row;
    };
    // The parsed times lie at the same positions as the entries of order, so times[i] belongs to
    // order[i]; columns that are no times get an empty entry to keep the two in step.
    QList<Keyed> keyed;
    keyed.reserve(rows.size());
    for (const auto& row : rows) {
        Keyed k{{}, row};
        for (const RestOrder& o : order)
            k.times << (timeColumns.contains(o.column) ? quillora::UtcTimeText::parse(row.value(o.column)) : std::nullopt);
        keyed.append(k);
    }
    std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        for (int i = 0; i < order.size(); ++i) {
            const RestOrder& o = order[i];
            const QJsonValue av = a.row.value(o.column), bv = b.row.value(o.column);
            const bool aNull = av.isNull() || av.isUndefined(), bNull = bv.isNull() || bv.isUndefined();
            if (aNull || bNull) {
                // Two nulls tie on this column, so the next one decides.
                if (aNull == bNull) continue;
                // Where nulls go depends on nullsFirst alone; descending does not turn it round.
                return o.nullsFirst ? aNull : bNull;
            }
            int c = 0;
            if (a.times[i] && b.times[i])
                c = *a.times[i] < *b.times[i] ? -1 : (*a.times[i] > *b.times[i] ? 1 : 0);
            else
                c = compareValues(o.column, av, bv.isString() ? bv.toString() : bv.toVariant().toString());
            if (c != 0) return o.descending ? c > 0 : c < 0;
        }
        // Equal in every column: neither row goes first, and the stable sort leaves them as they
        // were.
        return false;
    });
    rows.clear();
    for (const auto& k : keyed) rows.append(k.row);
}

// The earliest time in `column` that a row can hold and still meet `condition`, when the
// condition bounds it from below: what lets a database start reading its index on the
// column there rather than at its beginning.
std::optional<qint64> lowerBound(const RestCondition& condition, const QString& column) {
    switch (condition.kind) {
    case RestCondition::Kind::all: {
        // All children must hold, so the highest bound applies: above 10 and above 20 can start at
        // 20. Children without a bound do not weaken it.
        std::optional<qint64> latest;
        for (const RestCondition& c : condition.children)
            if (const auto bound = lowerBound(c, column); bound && (!latest || *bound > *latest)) latest = bound;
        return latest;
    }
    case RestCondition::Kind::any: {
        std::optional<qint64> earliest;
        for (const RestCondition& c : condition.children) {
            const auto bound = lowerBound(c, column);
            // One branch without a lower bound lets rows of any age in, so the whole group has
            // none. Otherwise the lowest counts: above 10 or equal to 5 starts at 5.
            if (!bound) return std::nullopt;
            if (!earliest || *bound < *earliest) earliest = bound;
        }
        return earliest;
    }
    case RestCondition::Kind::compare:
        break;
    }
    // A less-than condition bounds the column only from above, so it gives no starting point.
    if (condition.column != column || (condition.op != "gt" && condition.op != "eq")) return std::nullopt;
    const auto time = quillora::UtcTimeText::parse(condition.value);
    if (!time) return std::nullopt;
    // For gt the bound itself is still included. That costs only a few extra rows, as the caller
    // tests each row against the full filters.
    return time->toMSecsSinceEpoch();
}

// The filters of a request must all hold, so they are treated as the children of one group of kind
// all; no filters means no bound.
std::optional<qint64> lowerBound(const QList<RestCondition>& filters, const QString& column) {
    return lowerBound(RestCondition{RestCondition::Kind::all, {}, {}, {}, filters}, column);
}

// The stamp a record's state is ordered by: updated_at; for a link the time of its latest
// change, its removal when it is removed, else its creation. None when the row has none.
std::optional<QDateTime> stateTime(const QString& table, const QJsonObject& row) {
    if (table != "sync_note_tags") return quillora::UtcTimeText::parse(row.value("updated_at"));
    const auto deleted = quillora::UtcTimeText::parse(row.value("deleted_at"));
    return deleted ? deleted : quillora::UtcTimeText::parse(row.value("created_at"));
}

}  // namespace

// The sign-in part gets callbacks instead of the maps: it opens and ends sessions through
// addSession and revokeToken, and reads the time through now(), so a clock set by a test governs
// both.
LoopbackBackendServer::LoopbackBackendServer(QObject* parent)
    : QObject(parent),
      signIn_([this](const QString& token, const QString& user, const QDateTime& at) { addSession(token, user, at); },
              [this](const QString& token) { revokeToken(token); }, [this] { return now(); }) {
    http_.setHandler([this](const Request& request) { return handle(request); });
}

LoopbackBackendServer::~LoopbackBackendServer() = default;

// Returns false and fills error when there is no database or the store cannot be opened. Rows
// already held in memory are not copied over, so call this before any are planted.
bool LoopbackBackendServer::keepStateInPostgres(QString* error) {
    const QString connectionString = PostgresBackend::freshDatabase(error);
    if (connectionString.isEmpty()) return false;
    try {
        postgres_ = std::make_unique<PostgresBackendStore>(connectionString);
        // setMaxRows reaches the store only once it exists, so a cap chosen earlier is handed on
        // here.
        postgres_->setMaxRows(maxRows_);
        return true;
    } catch (const PgError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
}

void LoopbackBackendServer::setMaxRows(int rows) {
    // Zero or a negative number becomes 1, so a read can always return something.
    maxRows_ = std::max(1, rows);
    if (postgres_) postgres_->setMaxRows(maxRows_);
}

QString LoopbackBackendServer::accountOf(const QString& userId) const {
    return postgres_ ? postgres_->accountOf(userId) : userId;
}

// Counts the recorded requests by method and the end of their path, so a short ending can match
// several tables: "notes" also fits sync_notes.
int LoopbackBackendServer::count(const QByteArray& method, const QByteArray& pathEnd) const {
    int n = 0;
    for (const auto& r : http_.requests())
        if (r.method == method && r.path().endsWith(pathEnd)) ++n;
    return n;
}

// The single source of time for token expiry and for the stamps written in memory; without a
// test's clock it is the system time.
QDateTime LoopbackBackendServer::now() const { return clock_ ? clock_() : QDateTime::currentDateTimeUtc(); }

QString LoopbackBackendServer::nowText() const { return backendTime(now()); }

// Both maps change together, because handle() takes the user from one and the expiry from the
// other. Adding a known token replaces its user and expiry.
void LoopbackBackendServer::addSession(const QString& token, const QString& userId, const QDateTime& expiresAt) {
    tokens_.insert(token, userId);
    expiries_.insert(token, expiresAt);
}

void LoopbackBackendServer::revokeToken(const QString& token) {
    tokens_.remove(token);
    expiries_.remove(token);
}

bool LoopbackBackendServer::isSyncTable(const QString& table) { return syncTables.contains(table); }

// Overwrites a stamp that is already there and leaves tables outside syncTables alone.
void LoopbackBackendServer::stamp(const QString& table, QJsonObject& row, const QString& now) const {
    if (isSyncTable(table)) row.insert(changeStamp, now);
}

// Plants a row past the checks for user, key and age that a client's write goes through. A stamp
// the test put in the row is kept, and in memory a row with the same key is replaced whole, not
// merged.
void LoopbackBackendServer::putRaw(const QString& table, QJsonObject row) {
    // A test that set the clock dates the rows it plants by it, in PostgreSQL too (where
    // the database's own clock stamps the rows the clients write).
    if (isSyncTable(table) && !row.contains(changeStamp) && (clock_ || !postgres_)) stamp(table, row, nowText());
    if (postgres_) return postgres_->putRaw(table, std::move(row));
    LoopbackTable& rows = tableOf(table);
    const qsizetype found = rows.find(row);
    if (found >= 0)
        rows.replace(found, std::move(row));
    else
        rows.append(std::move(row));
}

// Creates the table at first use with its default key. Sync tables are also given the change stamp
// as order column, which select() needs for its indexed read.
LoopbackTable& LoopbackBackendServer::tableOf(const QString& table) {
    auto found = tables_.find(table);
    if (found == tables_.end())
        found = tables_.insert(table, LoopbackTable(keyOf(table, QString()), isSyncTable(table) ? changeStamp : QString()));
    return *found;
}

// Unlike tableOf, this does not create the table. The static empty list gives the returned
// reference something lasting to refer to when the table is absent.
const QList<QJsonObject>& LoopbackBackendServer::storedRows(const QString& table) const {
    static const QList<QJsonObject> none;
    const auto found = tables_.constFind(table);
    return found == tables_.constEnd() ? none : found->rows();
}

QJsonArray LoopbackBackendServer::rows(const QString& table) const {
    if (postgres_) return postgres_->rows(table);
    QJsonArray out;
    for (const auto& row : storedRows(table)) out.append(row);
    return out;
}

QJsonArray LoopbackBackendServer::rowsOf(const QString& userId, const QString& table) const {
    if (postgres_) return postgres_->rowsOf(userId, table);
    QJsonArray out;
    for (const auto& row : storedRows(table))
        if (row.value("user_id").toString() == userId) out.append(row);
    return out;
}

// Brings the time columns to the form of backendTime before a row is stored. Nulls, other
// non-strings and text that does not parse stay as they came.
QJsonObject LoopbackBackendServer::normalised(QJsonObject row) const {
    // In place, one pass over the row's columns: looking each time column up by name
    // costs a search of the row per column.
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (!timeColumns.contains(it.key())) continue;
        const QJsonValue value = it.value();
        if (!value.isString()) continue;
        if (const auto time = quillora::UtcTimeText::parse(value.toString())) it.value() = backendTime(*time);
    }
    return row;
}

// The columns that identify a row: those of on_conflict when the request names them, else the
// table's own key. Links, master keys and devices are keyed per user; the remaining tables by id
// alone.
QStringList LoopbackBackendServer::keyOf(const QString& table, const QString& onConflict) const {
    if (!onConflict.isEmpty()) return onConflict.split(',');
    if (table == "sync_note_tags") return {"user_id", "note_id", "tag_id"};
    if (table == "encrypted_master_keys") return {"user_id"};
    if (table == "sync_devices") return {"user_id", "device_id"};
    return {"id"};
}

// The order of the checks settles which answer a request with several faults gets: a wrong API key
// is reported before a bad token, and a bad token before an unknown table.
Response LoopbackBackendServer::handle(const Request& request) {
    // The interceptor sees each request first, even one without a valid key; an empty result lets
    // it go on as usual.
    if (interceptor_)
        if (auto answer = interceptor_(request)) return *answer;
    if (request.header("apikey") != anonKey.toUtf8()) return error(401, "Invalid API key");
    // Sign-in comes before the token check, since a client that signs in has no valid token yet.
    if (request.path().startsWith("/auth/v1/")) return signIn_.handle(request);
    const QByteArray auth = request.header("authorization");
    const QString token = auth.startsWith("Bearer ") ? QString::fromUtf8(auth.mid(7)) : QString();
    // A token is refused from the very moment of its expiry, not just after it. Unknown, revoked
    // and expired tokens get the same answer.
    if (!tokens_.contains(token) || (expiries_.contains(token) && expiries_.value(token) <= now()))
        return error(401, "JWT expired");
    const QString user = tokens_.value(token);

    const QString path = QString::fromUtf8(request.path());
    const QString prefix = QStringLiteral("/rest/v1/");
    if (!path.startsWith(prefix)) return error(404, "not found");
    const QString name = path.mid(prefix.size());
    const auto query = queryOf(request.target);
    if (name.startsWith("rpc/")) {
        // A body that is not a JSON object becomes an empty one, so it shows up later as a missing
        // parameter.
        const QJsonObject params = QJsonDocument::fromJson(request.body).object();
        return postgres_ ? postgres_->rpc(user, name.mid(4), params) : rpc(user, name.mid(4), params);
    }
    if (!knownTables.contains(name)) return error(404, QStringLiteral("relation \"%1\" does not exist").arg(name));
    if (postgres_) {
        if (request.method == "GET") return postgres_->select(user, name, query);
        if (request.method == "POST") return postgres_->write(user, name, request, query);
        if (request.method == "PATCH") return postgres_->patch(user, name, request, query);
        if (request.method == "DELETE") return postgres_->remove(user, name, query);
        return error(405, "method not allowed");
    }
    if (request.method == "GET") return select(user, name, query);
    if (request.method == "POST") return write(user, name, request, query);
    if (request.method == "PATCH") return patch(user, name, request, query);
    if (request.method == "DELETE") return remove(user, name, query);
    return error(405, "method not allowed");
}

// Filters, sorts, cuts and then picks columns, in that order, so a row can be filtered or sorted
// by a column that the answer leaves out.
Response LoopbackBackendServer::select(const QString& user, const QString& table,
                                       const QList<QPair<QString, QString>>& params) {
    QString problem;
    const std::optional<RestQuery> query = RestQuery::parse(params, &problem);
    if (!query) return error(400, problem);
    // The hosted service's "max rows": a longer answer is cut without a word.
    const int cap = std::min(query->limit.value_or(maxRows_), maxRows_);
    const auto wanted = [&](const QJsonObject& row) {
        return row.value("user_id").toString() == user && matches(row, query->filters);
    };
    QList<QJsonObject> found;
    const auto stored = tables_.constFind(table);
    // The indexed read works only when the table is fully ordered and the answer is sorted first
    // by the table's order column, ascending; other reads take the full scan below.
    if (stored != tables_.constEnd() && stored->fullyOrdered() && !query->order.isEmpty() &&
        query->order.first().column == stored->orderColumn() && !query->order.first().descending) {
        // As the database reads its index on the change stamp: from where the filters let
        // the answer start (or from the first row), a run of equal stamps at a time put in
        // the rest of the order, until the answer is full.
        const QList<RestOrder> rest = query->order.mid(1);
        const QList<QJsonObject>& rows = stored->rows();
        // With no lower bound the smallest possible number makes the scan start at the first row.
        const qint64 from = lowerBound(query->filters, stored->orderColumn()).value_or(std::numeric_limits<qint64>::min());
        stored->scanFrom(from, [&](const QList<qsizetype>& run) {
            QList<QJsonObject> matched;
            for (const qsizetype i : run)
                if (wanted(rows[i])) matched.append(rows[i]);
            // Rows in a run share the first sort column, so only the remaining columns have to be
            // sorted.
            sortRows(matched, rest);
            found += matched;
            // Returning false ends the scan. It is asked only after a whole run, because the rest
            // of the order could bring the run's last row to the front.
            return found.size() < cap;
        });
    } else {
        for (const auto& row : storedRows(table))
            if (wanted(row)) found.append(row);
        sortRows(found, query->order);
    }
    // The last run may overshoot: with a cap of 3, two runs of 2 matches give 4 rows, and the
    // fourth is dropped here.
    if (found.size() > cap) found.resize(cap);
    QJsonArray out;
    QStringList columns;
    for (const QString& c : query->columns.split(',')) columns << c.trimmed();
    for (const auto& row : found) {
        if (query->columns == "*") {
            out.append(row);
            continue;
        }
        QJsonObject picked;
        // A requested column that the row lacks is sent as null, so each row of the answer has the
        // same columns.
        for (const QString& column : columns)
            picked.insert(column, row.contains(column) ? row.value(column) : QJsonValue(QJsonValue::Null));
        out.append(picked);
    }
    return Response::json(200, QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// Inserts rows or, with the merge preference, updates those whose key is already stored. The
// devices table is closed to it; devices change through rpc().
Response LoopbackBackendServer::write(const QString& user, const QString& table, const Request& request,
                                      const QList<QPair<QString, QString>>& query) {
    if (table == "sync_devices") return error(403, "permission denied for table sync_devices");
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) return error(400, "invalid JSON body");
    // A single object is treated as a list of one.
    QJsonArray incoming = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    const bool merge = request.header("prefer").contains("resolution=merge-duplicates");
    QString onConflict;
    for (const auto& [name, value] : query)
        if (name == "on_conflict") onConflict = value;
    const QStringList key = keyOf(table, onConflict);
    LoopbackTable& rows = tableOf(table);

    // Checked as a whole first: a refused row refuses the request, like one statement.
    for (const QJsonValue& value : incoming) {
        const QJsonObject row = value.toObject();
        if (row.value("user_id").toString() != user)
            return error(403, QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table));
        // Each key column must be present and not null, since the lookup below identifies the
        // stored row by them.
        for (const QString& k : key)
            if (!row.contains(k) || row.value(k).isNull()) return error(400, QStringLiteral("null value in column \"%1\"").arg(k));
    }
    // One statement, one transaction: every row of the request gets the same stamp.
    const QString now = nowText();
    // The stored rows are found through the table's unique index when the conflict is on
    // its key, else through one made for this statement: never by a scan per row.
    std::optional<LoopbackTable> byConflict;
    // The copy is filled in the order of the table, and each later append or replace is made in
    // both, so a position found in the copy is also valid in rows.
    if (key != rows.key()) {
        byConflict.emplace(key, QString());
        for (const QJsonObject& row : rows.rows()) byConflict->append(row);
    }
    for (const QJsonValue& value : incoming) {
        QJsonObject row = normalised(value.toObject());
        // The stamp belongs to the server: a value sent by the client is dropped before the row is
        // looked up or merged.
        row.remove(changeStamp);
        const qsizetype found = byConflict ? byConflict->find(row) : rows.find(row);
        if (found < 0) {
            stamp(table, row, now);
            // The new row is indexed at once, so a later row of the same request with the same key
            // finds it. The copy comes first because the next line moves the row away.
            if (byConflict) byConflict->append(row);
            rows.append(std::move(row));
            continue;
        }
        const QJsonObject& existing = rows.rows()[found];
        // Ids are unique across users: another user's id is refused, as row security would.
        if (existing.value("user_id").toString() != user)
            return error(403, QStringLiteral("new row violates row-level security policy for table \"%1\"").arg(table));
        if (!merge)
            return error(409, QStringLiteral("duplicate key value violates unique constraint on \"%1\"").arg(table));
        // Columns the request leaves out keep their stored values; a column sent as null does
        // overwrite.
        QJsonObject merged = existing;
        for (auto it = row.begin(); it != row.end(); ++it) merged.insert(it.key(), it.value());
        // The age check must see the merged row, where a missing updated_at has been filled from
        // the stored one and so counts as equal. Stamping comes after it, as the check may put the
        // whole stored row back, old stamp included.
        keepNewer(table, existing, merged);
        stamp(table, merged, now);
        if (byConflict) byConflict->replace(found, merged);
        rows.replace(found, std::move(merged));
    }
    return Response::json(201, {});
}

// The second row is changed in place. Only a strictly older state is turned down: with 10:00
// stored, 09:00 is replaced by the stored row, while another 10:00 goes through. If either row has
// no usable time, the write stands.
void LoopbackBackendServer::keepNewer(const QString& table, const QJsonObject& stored, QJsonObject& incoming) const {
    // As the schema's trigger: a write that would take a record back to an older state
    // leaves the stored row as it is (its change stamp still moves, so that the device
    // that wrote the older state takes the newer one at its next pull).
    if (!isSyncTable(table)) return;
    const auto was = stateTime(table, stored);
    const auto wants = stateTime(table, incoming);
    if (was && wants && *wants < *was) incoming = stored;
}

// Sets the given columns in each of the user's rows that match the filters. The answer is 204 even
// when none did.
Response LoopbackBackendServer::patch(const QString& user, const QString& table, const Request& request,
                                      const QList<QPair<QString, QString>>& query) {
    QJsonObject values = normalised(QJsonDocument::fromJson(request.body).object());
    // As in write(), clients cannot set the change stamp themselves.
    values.remove(changeStamp);
    QString problem;
    const auto filters = RestQuery::parseFilters(query, &problem);
    if (!filters) return error(400, problem);
    // Without a filter the change would reach all of the user's rows, so it is refused.
    if (filters->isEmpty()) return error(400, "UPDATE requires a WHERE clause");
    const QString now = nowText();
    LoopbackTable& rows = tableOf(table);
    for (qsizetype i = 0; i < rows.rows().size(); ++i) {
        const QJsonObject& row = rows.rows()[i];
        if (row.value("user_id").toString() != user || !matches(row, *filters)) continue;
        // Works on a copy, because keepNewer needs the untouched stored row to compare with, and
        // replace() then puts the result at the same position.
        QJsonObject changed = row;
        for (auto it = values.begin(); it != values.end(); ++it) changed.insert(it.key(), it.value());
        keepNewer(table, row, changed);
        stamp(table, changed, now);
        rows.replace(i, std::move(changed));
    }
    return Response::json(204, {});
}

// Takes the rows out entirely and leaves no deleted_at mark. Rows of other users are passed over
// even if the filters fit them, and the answer is 204 whether or not a row was removed.
Response LoopbackBackendServer::remove(const QString& user, const QString& table,
                                       const QList<QPair<QString, QString>>& query) {
    QString problem;
    const auto filters = RestQuery::parseFilters(query, &problem);
    if (!filters) return error(400, problem);
    if (filters->isEmpty()) return error(400, "DELETE requires a WHERE clause");
    tableOf(table).removeIf(
        [&](const QJsonObject& row) { return row.value("user_id").toString() == user && matches(row, *filters); });
    return Response::json(204, {});
}

// Both functions act on the caller's own device. The device id is checked before the function's
// name, so an unknown function called without an id gets 400, not 404.
Response LoopbackBackendServer::rpc(const QString& user, const QString& name, const QJsonObject& params) {
    LoopbackTable& devices = tableOf(QStringLiteral("sync_devices"));
    const QString deviceId = params.value("p_device_id").toString();
    if (deviceId.isEmpty()) return error(400, "p_device_id is required");
    auto mine = [&](const QJsonObject& row) {
        return row.value("user_id").toString() == user && row.value("device_id").toString() == deviceId;
    };
    if (name == "claim_sync_device") {
        const QString now = nowText();
        // A row holding just the two key columns is enough for the lookup, as they are the default
        // key of this table.
        const qsizetype found = devices.find(QJsonObject{{"user_id", user}, {"device_id", deviceId}});
        if (found < 0) {
            devices.append(QJsonObject{{"user_id", user},
                                       {"device_id", deviceId},
                                       {"label", params.value("p_label")},
                                       {"platform", params.value("p_platform")},
                                       {"first_seen", now},
                                       {"last_seen", now}});
        } else {
            // A repeated claim refreshes the label, platform and last_seen but keeps first_seen
            // from the first claim.
            QJsonObject device = devices.rows()[found];
            device.insert("label", params.value("p_label"));
            device.insert("platform", params.value("p_platform"));
            device.insert("last_seen", now);
            devices.replace(found, std::move(device));
        }
        return Response::json(200, "null");
    }
    if (name == "release_sync_device") {
        const qsizetype removed = devices.removeIf(mine);
        // Tells the caller whether there was a device to release: a second release of the same id
        // answers false, not an error.
        return Response::json(200, removed > 0 ? "true" : "false");
    }
    return error(404, QStringLiteral("Could not find the function public.%1").arg(name));
}

}  // namespace quillora::test
