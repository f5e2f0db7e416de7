/*
 * Generates a table's two structs by expanding its column list many times, each time with a
 * different per-column macro as X. Reading goes through fromResult, which fetches columns from a
 * Statement by prefix and SQL name. Writing goes through toColumns, which yields pairs of SQL name
 * and stored value in declaration order, the form TableSchema validates. A partial row leaves out
 * columns that were not given, so "not given" and "set to null" stay distinct all the way to
 * validation.
 */
#pragma once

// Declares a table's row and partial row from one column list, so the field types,
// column descriptors, mapping, column maps, equality and text forms cannot drift apart.
// A column list is a macro taking X and expanding to X(field, "sql_name", Kind, Null, "default")
// per column, in declaration order (Kind: Text, Integer, Boolean, DateTime; Null: NotNull,
// Nullable; default: SQL text or ""). INSERT is the body of the partial row's `insert`
// constructor, which takes the columns an insert must give.

#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include "core/database/field_codec.h"
#include "core/database/value.h"

// Turns the bare words of a column list into types: Text and Nullable become columns::Text and
// columns::Nullable. The leading :: lets the macros expand inside any namespace.
#define QUILLORA_FIELD_TYPE(K, N) ::quillora::FieldType<::quillora::columns::K, ::quillora::columns::N>
// The braces value-initialize the field, so a new row has no indeterminate numbers or flags.
#define QUILLORA_X_FIELD(f, sql, K, N, def) QUILLORA_FIELD_TYPE(K, N) f{};
// The holder records whether the column was given as well as its value, which a plain optional
// could not do for a nullable column.
#define QUILLORA_X_HOLDER(f, sql, K, N, def) ::quillora::Value<QUILLORA_FIELD_TYPE(K, N)> f;
// Values are given by position, so their order has to match ColumnInfo's members. For createdAt in
// the notes list the SQL name is "created_at" and the field name "createdAt", taken from the
// identifier itself. QStringLiteral needs the SQL name and default to be string literals or macros
// that expand to them. The trailing comma separates the entries of the list being built.
#define QUILLORA_X_INFO(f, sql, K, N, def)                                                              \
    ::quillora::ColumnInfo{QStringLiteral(sql), QStringLiteral(#f), ::quillora::columns::K::kind, \
                           ::quillora::columns::N::nullable, QStringLiteral(def), QString()},
// decltype makes the field's declared type choose the conversion, so a changed Kind or Null needs
// no edit here. With prefix "n." the column title is looked up as "n.title", and with an empty
// prefix as "title".
#define QUILLORA_X_READ(f, sql, K, N, def) row.f = ::quillora::readField<decltype(row.f)>(st, prefix + QStringLiteral(sql));
#define QUILLORA_X_ROW_COLUMN(f, sql, K, N, def) ::quillora::appendRowColumn(out, QStringLiteral(sql), f);
// An absent column adds no pair, while a present but empty optional adds one holding NULL;
// validateIntegrity relies on that difference.
#define QUILLORA_X_HOLDER_COLUMN(f, sql, K, N, def) \
    if (f.present()) out.append({QStringLiteral(sql), ::quillora::toSql(f.value())});
// The two adjacent literals join into one, giving for example "title: ". The row's hashCode is
// computed from this text, so a change of format changes the hashes as well.
#define QUILLORA_X_ROW_TEXT(f, sql, K, N, def) parts << QStringLiteral(#f ": ") + ::quillora::fieldText(f);
// A given column is wrapped in Value(...), so a null that was set on purpose does not look like a
// column left out.
#define QUILLORA_X_HOLDER_TEXT(f, sql, K, N, def)                                                  \
    parts << QStringLiteral(#f ": ") +                                                             \
                 (f.present() ? QStringLiteral("Value(") + ::quillora::fieldText(f.value()) + ")" \
                              : QStringLiteral("absent"));
// Keys are field names, not SQL names: "createdAt" rather than "created_at". Renaming a field
// therefore changes the JSON, even if the table stays as it was.
#define QUILLORA_X_JSON(f, sql, K, N, def) json.insert(QStringLiteral(#f), ::quillora::jsonValue(f));

// The trailing arguments are the SQL names of the primary key, one or several. INSERT is passed as
// a macro name because its body contains commas that would otherwise split the argument. A column
// field must not be called out, parts or json, since locals of those names would hide it, nor
// rowid, which the partial row declares itself. That rowid comes last in the map and has no
// ColumnInfo, so validateIntegrity does not look at it. Partial rows are equal when their column
// maps are, so which columns are present counts too.
#define QUILLORA_DECLARE_ROW(Row, Companion, sqlTable, COLUMNS, INSERT, ...)                                  \
    struct Row {                                                                                     \
        COLUMNS(QUILLORA_X_FIELD)                                                                    \
        static QString tableName() { return QStringLiteral(sqlTable); }                              \
        static const QList<::quillora::ColumnInfo>& columnInfos() {                                  \
            static const QList<::quillora::ColumnInfo> infos{COLUMNS(QUILLORA_X_INFO)};              \
            return infos;                                                                            \
        }                                                                                            \
        static QStringList primaryKeyColumns() { return {__VA_ARGS__}; }                             \
        static Row fromResult(const ::quillora::Statement& st, const QString& prefix) {              \
            Row row;                                                                                 \
            COLUMNS(QUILLORA_X_READ)                                                                 \
            return row;                                                                              \
        }                                                                                            \
        ::quillora::ColumnMap toColumns() const {                                                    \
            ::quillora::ColumnMap out;                                                               \
            COLUMNS(QUILLORA_X_ROW_COLUMN)                                                           \
            return out;                                                                              \
        }                                                                                            \
        QString toString() const {                                                                   \
            QStringList parts;                                                                       \
            COLUMNS(QUILLORA_X_ROW_TEXT)                                                             \
            return QStringLiteral(#Row "(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")"); \
        }                                                                                            \
        QJsonObject toJson() const {                                                                 \
            QJsonObject json;                                                                        \
            COLUMNS(QUILLORA_X_JSON)                                                                 \
            return json;                                                                             \
        }                                                                                            \
        size_t hashCode() const { return qHash(toString()); }                                        \
        bool operator==(const Row&) const = default;                                                 \
    };                                                                                               \
    struct Companion {                                                                               \
        COLUMNS(QUILLORA_X_HOLDER)                                                                   \
        ::quillora::Value<std::optional<qint64>> rowid;                                              \
        INSERT                                                                                       \
        ::quillora::ColumnMap toColumns() const {                                                    \
            ::quillora::ColumnMap out;                                                               \
            COLUMNS(QUILLORA_X_HOLDER_COLUMN)                                                        \
            if (rowid.present()) out.append({QStringLiteral("rowid"), ::quillora::toSql(rowid.value())}); \
            return out;                                                                              \
        }                                                                                            \
        QString toString() const {                                                                   \
            QStringList parts;                                                                       \
            COLUMNS(QUILLORA_X_HOLDER_TEXT)                                                          \
            parts << QStringLiteral("rowid: ") +                                                     \
                         (rowid.present() ? ::quillora::fieldText(rowid.value()) : QStringLiteral("absent")); \
            return QStringLiteral(#Companion "(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")"); \
        }                                                                                            \
        size_t hashCode() const { return qHash(toString()); }                                        \
        bool operator==(const Companion& other) const { return toColumns() == other.toColumns(); }   \
    };
