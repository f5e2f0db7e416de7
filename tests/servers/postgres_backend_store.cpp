/*
 * Turns REST requests into SQL text with numbered parameters and runs them over one shared
 * connection. select(), write(), patch(), remove() and rpc() build a statement and hand it to
 * runAs(), which sets the role and claims for one transaction and turns a PgError into an error
 * answer. rows(), rowsOf() and putRaw() skip runAs(), so they work under the connection's own role
 * and let a PgError reach the caller. User names are swapped for account ids on the way in through
 * accounts_, and back in table rows on the way out through names_.
 */
#include "servers/postgres_backend_store.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace quillora::test {

namespace {

using Response = LoopbackHttpServer::Response;
using Value = PgConnection::Value;

// Names become part of the SQL text, so only plain lower-case identifiers pass.
bool isIdentifier(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return pattern.match(name).hasMatch();
}

Response error(int status, const QString& code, const QString& message) {
    // A default QJsonValue is JSON null, so both keys are present in the body without a value.
    const QJsonObject body{{"code", code}, {"message", message}, {"details", QJsonValue()}, {"hint", QJsonValue()}};
    return Response::json(status, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// The status the hosted backend's REST layer answers a refused statement with.
Response refusal(const PgError& e) {
    // Keeps the first line and drops the severity: "ERROR:  permission denied for table x"
    // followed by detail lines becomes "permission denied for table x".
    QString message = QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
    message.remove(QRegularExpression(QStringLiteral("^[A-Z]+:\\s+")));
    const QString state = e.sqlState();
    // The exact states must come before the class prefixes below, since 42501 also starts with
    // "42" and 23505 with "23". A failed check constraint, 23514, matches none of the exact ones
    // and gets 400.
    if (state == "42501") return error(403, state, message);
    if (state == "23505" || state == "23503") return error(409, state, message);
    if (state == "42P01" || state == "42883") return error(404, state, message);
    if (state.startsWith("22") || state.startsWith("23") || state.startsWith("42") || state == "P0001")
        return error(400, state, message);
    return error(500, state, message);
}

const QString changeStamp = QStringLiteral("server_updated_at");

QString valueText(const QJsonValue& value) {
    // The text form in which a scalar is sent as a parameter: true becomes "true" and 5 becomes
    // "5".
    if (value.isString()) return value.toString();
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return value.toVariant().toString();
}

// An explicit target wins. A table whose unique key is not "id" needs its own line here, because
// PostgreSQL refuses an "on conflict" whose columns match no unique index.
QString conflictTargetOf(const QString& table, const QString& onConflict) {
    if (!onConflict.isEmpty()) return onConflict;
    if (table == "sync_note_tags") return QStringLiteral("user_id,note_id,tag_id");
    if (table == "encrypted_master_keys") return QStringLiteral("user_id");
    if (table == "sync_devices") return QStringLiteral("user_id,device_id");
    return QStringLiteral("id");
}

// An upsert's conflict clause: only the columns sent are replaced, the others keep what
// the row had.
QString onConflictReplacing(const QStringList& target, const QStringList& columns) {
    QStringList updates;
    // With target id and columns id, title this gives "on conflict (id) do update set title =
    // excluded.title". When only key columns were sent there is nothing to set, and "do update
    // set" with an empty list would be a syntax error, hence "do nothing".
    for (const QString& c : columns)
        if (!target.contains(c)) updates << QStringLiteral("%1 = excluded.%1").arg(c);
    return QStringLiteral(" on conflict (%1) do ").arg(target.join(QStringLiteral(", "))) +
           (updates.isEmpty() ? QStringLiteral("nothing") : QStringLiteral("update set ") + updates.join(QStringLiteral(", ")));
}

}  // namespace

PostgresBackendStore::PostgresBackendStore(const QString& connectionString) : db_(connectionString) {
    // Times come back as the hosted backend answers them: UTC with their offset.
    db_.exec(QStringLiteral("set timezone = 'UTC'"));
}

QString PostgresBackendStore::accountOf(const QString& user) {
    if (accounts_.contains(user)) return accounts_.value(user);
    // The namespace of the derived ids. A version 5 uuid depends only on namespace and name, so
    // "alice" gets the same id in every run; another namespace would detach the names from rows
    // already stored.
    static const QUuid space = QUuid::fromString(QStringLiteral("6f1c1f4e-5d2a-4c39-9a55-0b7d3e1f2a10"));
    const QString id = QUuid::fromString(user).isNull() ? QUuid::createUuidV5(space, user).toString(QUuid::WithoutBraces)
                                                         : user;
    // The row may be left from an earlier run, so a conflict is fine. The maps are filled only
    // after this succeeds; if it throws, the next call tries again.
    db_.exec(QStringLiteral("insert into auth.users (id) values ($1) on conflict (id) do nothing"), {id});
    accounts_.insert(user, id);
    names_.insert(id, user);
    return id;
}

QJsonObject PostgresBackendStore::withAccounts(QJsonObject row) {
    // Also creates the account when the name is new. A user_id that is no string passes unchanged
    // for the database to judge.
    if (row.contains("user_id") && row.value("user_id").isString())
        row.insert("user_id", accountOf(row.value("user_id").toString()));
    return row;
}

// Goes through arrays item by item, but within an object replaces only its own user_id, not those
// of nested objects. An id that accountOf() never handed out stays a uuid.
QJsonValue PostgresBackendStore::named(QJsonValue value) const {
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : value.toArray()) out.append(named(item));
        return out;
    }
    if (!value.isObject()) return value;
    QJsonObject row = value.toObject();
    const QString id = row.value("user_id").toString();
    if (names_.contains(id)) row.insert("user_id", names_.value(id));
    return row;
}

std::optional<QString> PostgresBackendStore::condition(const RestCondition& c, QList<Value>& params) const {
    // A group is built from its children, each adding its values to the same params in the order
    // they appear. Two comparisons under "any" give "(t.a > $1 or t.b = $2)". One refused child
    // refuses the whole group.
    if (c.kind != RestCondition::Kind::compare) {
        QStringList parts;
        for (const RestCondition& child : c.children) {
            const auto part = condition(child, params);
            if (!part) return std::nullopt;
            parts << *part;
        }
        // An empty group would become "()", which is not valid SQL.
        if (parts.isEmpty()) return std::nullopt;
        return QLatin1Char('(') + parts.join(c.kind == RestCondition::Kind::all ? " and " : " or ") + QLatin1Char(')');
    }
    if (!isIdentifier(c.column)) return std::nullopt;
    // Being const, this only looks the name up and makes no account; a name not seen before is
    // compared as it stands.
    params.append(c.column == "user_id" ? accounts_.value(c.value, c.value) : c.value);
    const QString op = c.op == "eq" ? QStringLiteral("=") : (c.op == "gt" ? QStringLiteral(">") : QStringLiteral("<"));
    // The value was just appended, so the size of params is its number: with one parameter already
    // there, this one is $2. The "t." is needed in patch(), where the record joined as v has the
    // same column names.
    return QStringLiteral("t.%1 %2 $%3").arg(c.column, op).arg(params.size());
}

// Three outcomes matter to callers: nullopt is a refused filter, an empty string means no filter
// at all, and anything else is a clause. select() accepts the empty string; patch() and remove()
// turn it away.
std::optional<QString> PostgresBackendStore::where(const Query& query, QList<Value>& params) const {
    const auto filters = RestQuery::parseFilters(query, nullptr);
    if (!filters) return std::nullopt;
    QStringList clauses;
    for (const RestCondition& c : *filters) {
        const auto clause = condition(c, params);
        if (!clause) return std::nullopt;
        clauses << *clause;
    }
    return clauses.isEmpty() ? QString() : QStringLiteral(" where ") + clauses.join(QStringLiteral(" and "));
}

Response PostgresBackendStore::runAs(const QString& user, const Statement& statement, int status, bool answerRows) {
    // Done before "begin", so the account row is written under the connection's own role and a
    // rollback of the statement can't undo a row that accounts_ already remembers.
    const QString account = accountOf(user);
    const QString claims = QString::fromUtf8(
        QJsonDocument(QJsonObject{{"sub", account}, {"role", "authenticated"}}).toJson(QJsonDocument::Compact));
    try {
        db_.exec(QStringLiteral("begin"));
        // "set local", like the true passed to set_config below, lasts until the transaction ends.
        // Commit or rollback therefore gives the connection its own role back, which rows() and
        // putRaw() count on.
        db_.exec(QStringLiteral("set local role authenticated"));
        db_.exec(QStringLiteral("select set_config('request.jwt.claims', $1, true)"), {claims});
        const PgConnection::Result result = db_.exec(statement.sql, statement.params);
        // Inside the try because a deferred constraint fails only at commit, and that too must
        // become a refusal.
        db_.exec(QStringLiteral("commit"));
        if (!answerRows) return Response::json(status, {});
        return Response::json(status, result.value().value_or(QStringLiteral("null")).toUtf8());
    } catch (const PgError& e) {
        // The connection is shared, and PostgreSQL rejects further statements in a failed
        // transaction until it is rolled back. An error from the rollback itself is dropped so
        // that the answer reports the first one.
        try {
            db_.exec(QStringLiteral("rollback"));
        } catch (const PgError&) {
        }
        return refusal(e);
    }
}

Response PostgresBackendStore::select(const QString& user, const QString& table, const Query& query) {
    const auto read = RestQuery::parse(query, nullptr);
    if (!read) return error(400, "PGRST100", "unsupported query");
    QString columns = QStringLiteral("*");
    if (read->columns != "*") {
        QStringList picked;
        // Names are trimmed, so "id, title" is accepted; a single name that fails the check
        // refuses the whole read.
        for (const QString& c : read->columns.split(',')) {
            if (!isIdentifier(c.trimmed())) return error(400, "PGRST100", "unknown column " + c);
            picked << c.trimmed();
        }
        columns = picked.join(QStringLiteral(", "));
    }
    QStringList orders;
    for (const RestOrder& o : read->order) {
        if (!isIdentifier(o.column)) return error(400, "PGRST100", "unknown order " + o.column);
        // The place of nulls is always spelled out, as PostgreSQL's default changes with the
        // direction.
        orders << QStringLiteral("t.%1 %2 %3")
                      .arg(o.column, o.descending ? "desc" : "asc", o.nullsFirst ? "nulls first" : "nulls last");
    }
    const QString order = orders.isEmpty() ? QString() : QStringLiteral(" order by ") + orders.join(QStringLiteral(", "));
    // The REST layer's "max rows": a longer answer is cut without a word.
    const int limit = std::min(read->limit.value_or(maxRows_), maxRows_);
    Statement statement;
    const auto filter = where(query, statement.params);
    if (!filter) return error(400, "PGRST100", "unsupported filter");
    // The inner select filters, sorts and cuts; the outer one packs its rows into a single JSON
    // text. json_agg over no rows gives null, which coalesce turns into an empty array.
    statement.sql =
        QStringLiteral("select coalesce(json_agg(r), '[]'::json)::text from (select %1 from public.%2 t%3%4 limit %5) r")
            .arg(columns, table, *filter, order)
            .arg(limit);
    Response answer = runAs(user, statement, 200, true);
    // An error body is an object, and reading it as an array would empty it, so only a successful
    // answer has its ids put back to names.
    if (answer.status == 200)
        answer.body = QJsonDocument(named(QJsonDocument::fromJson(answer.body).array()).toArray()).toJson(QJsonDocument::Compact);
    return answer;
}

Response PostgresBackendStore::write(const QString& user, const QString& table, const Request& request,
                                     const Query& query) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
    if (parseError.error != QJsonParseError::NoError) return error(400, "PGRST102", "invalid JSON body");
    // A single object is handled as an array of one row.
    const QJsonArray incoming = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    if (incoming.isEmpty()) return Response::json(201, {});
    // Collects the keys of all rows, since one insert has one column list. For {"id":1} and
    // {"id":2,"title":"x"} the list is id, title, and the first row inserts a null title rather
    // than the column's default.
    QStringList columns;
    QJsonArray rows;
    for (const QJsonValue& value : incoming) {
        QJsonObject row = withAccounts(value.toObject());
        row.remove(changeStamp);  // the server stamps its rows itself
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (!isIdentifier(it.key())) return error(400, "PGRST204", "unknown column " + it.key());
            if (!columns.contains(it.key())) columns << it.key();
        }
        rows.append(row);
    }
    const QString list = columns.join(QStringLiteral(", "));
    QString sql = QStringLiteral("insert into public.%1 (%2) select %2 from json_populate_recordset(null::public.%1, $1::json)")
                      .arg(table, list);
    // Without this preference it stays a plain insert, and a duplicate key is answered with 409.
    if (request.header("prefer").contains("resolution=merge-duplicates")) {
        QString onConflict;
        for (const auto& [name, value] : query)
            if (name == "on_conflict") onConflict = value;
        const QStringList target = conflictTargetOf(table, onConflict).split(',');
        for (const QString& c : target)
            if (!isIdentifier(c)) return error(400, "PGRST100", "unknown conflict target " + c);
        sql += onConflictReplacing(target, columns);
    }
    // All rows travel as the one parameter $1; json_populate_recordset converts their values to
    // the table's column types.
    const QString body = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    return runAs(user, Statement{sql, {body}}, 201, false);
}

Response PostgresBackendStore::patch(const QString& user, const QString& table, const Request& request,
                                     const Query& query) {
    QJsonObject values = withAccounts(QJsonDocument::fromJson(request.body).object());
    values.remove(changeStamp);
    Statement statement;
    // The values must be appended before where() runs, because the SQL below reads them as $1. The
    // filters then number from $2.
    statement.params.append(QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    const auto filter = where(query, statement.params);
    if (!filter) return error(400, "PGRST100", "unsupported filter");
    // An update without a filter would touch every row the user may change.
    if (filter->isEmpty()) return error(400, "21000", "UPDATE requires a WHERE clause");
    QStringList sets;
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!isIdentifier(it.key())) return error(400, "PGRST204", "unknown column " + it.key());
        sets << QStringLiteral("%1 = v.%1").arg(it.key());
    }
    // Reached when the stamp was the only value sent: "set" needs at least one column, so no
    // statement is run.
    if (sets.isEmpty()) return Response::json(204, {});
    // For a title filtered by id: "update public.x t set title = v.title from
    // json_populate_record(null::public.x, $1::json) v where t.id = $2".
    statement.sql = QStringLiteral("update public.%1 t set %2 from json_populate_record(null::public.%1, $1::json) v%3")
                        .arg(table, sets.join(QStringLiteral(", ")), *filter);
    return runAs(user, statement, 204, false);
}

Response PostgresBackendStore::remove(const QString& user, const QString& table, const Query& query) {
    Statement statement;
    const auto filter = where(query, statement.params);
    if (!filter) return error(400, "PGRST100", "unsupported filter");
    if (filter->isEmpty()) return error(400, "21000", "DELETE requires a WHERE clause");
    // The filters are the only parameters here and start at $1. Matching no row is no error and
    // also answers 204.
    statement.sql = QStringLiteral("delete from public.%1 t%2").arg(table, *filter);
    return runAs(user, statement, 204, false);
}

Response PostgresBackendStore::rpc(const QString& user, const QString& name, const QJsonObject& params) {
    if (!isIdentifier(name)) return error(404, "PGRST202", "Could not find the function public." + name);
    Statement statement;
    QStringList arguments;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (!isIdentifier(it.key())) return error(400, "PGRST100", "unknown parameter " + it.key());
        // A JSON null is passed as an empty Value, not as the text "null".
        statement.params.append(it.value().isNull() ? Value() : Value(valueText(it.value())));
        // Named notation, such as "p => $1", makes the order of the JSON keys irrelevant and lets
        // parameters left out take their defaults.
        arguments << QStringLiteral("%1 => $%2").arg(it.key()).arg(statement.params.size());
    }
    // A procedure without a result answers null, as the REST layer does.
    statement.sql = QStringLiteral("select case when pg_typeof(x)::text = 'void' then 'null' else to_json(x)::text end "
                                   "from (select public.%1(%2) as x) s")
                        .arg(name, arguments.join(QStringLiteral(", ")));
    return runAs(user, statement, 200, true);
}

QJsonArray PostgresBackendStore::rows(const QString& table) {
    if (!isIdentifier(table)) return {};
    // Has no "order by", so callers can't rely on the order of the rows.
    const auto result = db_.exec(QStringLiteral("select coalesce(json_agg(t), '[]'::json)::text from public.%1 t").arg(table));
    return named(QJsonDocument::fromJson(result.value().value_or("[]").toUtf8()).array()).toArray();
}

QJsonArray PostgresBackendStore::rowsOf(const QString& user, const QString& table) {
    if (!isIdentifier(table)) return {};
    // The user is filtered here by the where clause, not by the claims; a name not seen before
    // gets its account first.
    const auto result = db_.exec(
        QStringLiteral("select coalesce(json_agg(t), '[]'::json)::text from public.%1 t where t.user_id = $1").arg(table),
        {accountOf(user)});
    return named(QJsonDocument::fromJson(result.value().value_or("[]").toUtf8()).array()).toArray();
}

void PostgresBackendStore::putRaw(const QString& table, QJsonObject row) {
    if (!isIdentifier(table)) throw PgError(QStringLiteral("unknown table ") + table, QStringLiteral("42P01"));
    row = withAccounts(row);
    QStringList columns;
    for (auto it = row.begin(); it != row.end(); ++it)
        if (isIdentifier(it.key())) columns << it.key();
    const QString list = columns.join(QStringLiteral(", "));
    // Over the row with the same key, as another client's upsert would write it.
    const QString onConflict = onConflictReplacing(conflictTargetOf(table, QString()).split(','), columns);
    db_.exec(QStringLiteral("begin"));
    try {
        // Past the triggers too, so a stamp the row carries stays.
        db_.exec(QStringLiteral("set local session_replication_role = replica"));
        // Foreign keys are enforced by triggers as well, so under this setting a row may name a
        // parent that doesn't exist.
        db_.exec(QStringLiteral("insert into public.%1 (%2) select %2 from json_populate_record(null::public.%1, $1::json)")
                         .arg(table, list) + onConflict,
                 {QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact))});
        db_.exec(QStringLiteral("commit"));
    } catch (...) {
        // Ends the transaction, and with it the replica setting, before the error goes on to the
        // caller; otherwise the next statement on this connection would be refused.
        db_.exec(QStringLiteral("rollback"));
        throw;
    }
}

}  // namespace quillora::test
