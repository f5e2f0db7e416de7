/*
 * Parses the parameters of a REST query into a tree of conditions, plus columns, order and limit.
 * `parse` first lets `parseFilters` turn every parameter that is not an option into a condition,
 * then makes a second pass for the options. `parseLogic` and `parseItem` call each other to follow
 * nested lists, and `splitTop` cuts a list only at its own level. A failure at any depth travels
 * up as nullopt, and the public functions word it in `error` if that is not null.
 */
#include "servers/rest_query.h"

#include <QSet>
#include <QStringList>

namespace quillora::test {

namespace {

// These names are never filters at the top level, so a column called "limit" can be tested only
// inside an "and" or "or" list.
const QSet<QString> options{"select", "order", "on_conflict", "limit", "offset"};
const QSet<QString> operators{"eq", "gt", "lt"};

// Splits "a,b,and(c,d)" at the commas outside parentheses and quotes.
std::optional<QStringList> splitTop(const QString& text) {
    QStringList parts;
    QString current;
    int depth = 0;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            current += ch;
            // Copy the escaped character at once, so that \" does not end the quoted part. The
            // backslash stays in, because `unquoted` removes it later.
            if (ch == '\\' && i + 1 < text.size()) current += text[++i];
            else if (ch == '"') quoted = false;
            continue;
        }
        if (ch == '"') quoted = true;
        if (ch == '(') ++depth;
        // A closing parenthesis without its opening one, as in "a),b", is refused at once; an
        // unclosed one is caught after the loop.
        if (ch == ')' && --depth < 0) return std::nullopt;
        if (ch == ',' && depth == 0) {
            parts << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    if (depth != 0 || quoted) return std::nullopt;
    // The last part has no comma after it. Empty text gives one empty part, which `parseItem`
    // refuses, so "()" is not a valid list.
    parts << current;
    return parts;
}

// A value as written after its operator: bare, or in double quotes with "\" escapes.
std::optional<QString> unquoted(const QString& text) {
    if (!text.startsWith('"')) return text;
    // A single quote mark both starts and ends the text, so the length has to be checked as well.
    if (text.size() < 2 || !text.endsWith('"')) return std::nullopt;
    QString out;
    for (int i = 1; i < text.size() - 1; ++i) {
        // Skip the backslash and keep what follows it: "a\"b" in quotes becomes a"b. The bound
        // keeps the closing quote out of the value.
        if (text[i] == '\\' && i + 1 < text.size() - 1) ++i;
        out += text[i];
    }
    return out;
}

// Splits at the first dot only, so "gt.1.5" is the operator "gt" with the value "1.5".
// `quotedValues` is true for list items, where quotes protect commas and parentheses; in a plain
// parameter quotes are part of the value.
std::optional<RestCondition> parseCompare(const QString& column, const QString& filter, bool quotedValues) {
    const int dot = filter.indexOf('.');
    if (dot < 0 || column.isEmpty() || !operators.contains(filter.left(dot))) return std::nullopt;
    const auto value = quotedValues ? unquoted(filter.mid(dot + 1)) : std::optional<QString>(filter.mid(dot + 1));
    if (!value) return std::nullopt;
    return RestCondition{RestCondition::Kind::compare, column, filter.left(dot), *value, {}};
}

std::optional<RestCondition> parseLogic(RestCondition::Kind kind, const QString& list);

// One item of a logic list: "and(...)", "or(...)" or "column.op.value".
std::optional<RestCondition> parseItem(const QString& item) {
    for (const auto& [prefix, kind] : {std::pair{QStringLiteral("and("), RestCondition::Kind::all},
                                       std::pair{QStringLiteral("or("), RestCondition::Kind::any}})
        if (item.startsWith(prefix)) return parseLogic(kind, item.mid(prefix.size() - 1));
    const int dot = item.indexOf('.');
    if (dot < 0) return std::nullopt;
    // "id.gt.x" becomes the column "id" and the filter "gt.x".
    return parseCompare(item.left(dot), item.mid(dot + 1), true);
}

std::optional<RestCondition> parseLogic(RestCondition::Kind kind, const QString& list) {
    if (!list.startsWith('(') || !list.endsWith(')')) return std::nullopt;
    const auto items = splitTop(list.mid(1, list.size() - 2));
    if (!items) return std::nullopt;
    RestCondition node{kind, {}, {}, {}, {}};
    for (const QString& item : *items) {
        const auto child = parseItem(item);
        if (!child) return std::nullopt;
        node.children << *child;
    }
    return node;
}

}  // namespace

std::optional<QList<RestCondition>> RestQuery::parseFilters(const QList<QPair<QString, QString>>& params,
                                                            QString* error) {
    QList<RestCondition> filters;
    // A name may come more than once: id=gt.a and id=lt.m give two conditions, which together form
    // a range.
    for (const auto& [name, value] : params) {
        if (options.contains(name)) continue;
        std::optional<RestCondition> condition;
        if (name == "or" || name == "and")
            condition = parseLogic(name == "or" ? RestCondition::Kind::any : RestCondition::Kind::all, value);
        else
            condition = parseCompare(name, value, false);
        if (!condition) {
            if (error) *error = QStringLiteral("unsupported filter %1=%2").arg(name, value);
            return std::nullopt;
        }
        filters << *condition;
    }
    return filters;
}

std::optional<RestQuery> RestQuery::parse(const QList<QPair<QString, QString>>& params, QString* error) {
    RestQuery query;
    // Filters are parsed first, so a bad filter is reported ahead of a bad limit or order.
    const auto filters = parseFilters(params, error);
    if (!filters) return std::nullopt;
    query.filters = *filters;
    // If "select" or "limit" is repeated the last one wins, while repeated "order" parameters add
    // up.
    for (const auto& [name, value] : params) {
        if (name == "select") query.columns = value;
        if (name == "limit") {
            bool ok = false;
            const int limit = value.toInt(&ok);
            if (!ok || limit < 0) {
                if (error) *error = QStringLiteral("invalid limit ") + value;
                return std::nullopt;
            }
            query.limit = limit;
        }
        if (name != "order") continue;
        // "name.desc,id" sorts by `name` descending, then by `id` ascending. An empty order value
        // still yields one item, without a column, and is refused.
        for (const QString& item : value.split(',')) {
            const QStringList parts = item.trimmed().split('.');
            RestOrder order{parts.value(0), parts.contains("desc"), parts.contains("nullsfirst")};
            if (order.column.isEmpty()) {
                if (error) *error = QStringLiteral("invalid order ") + value;
                return std::nullopt;
            }
            query.order << order;
        }
    }
    return query;
}

}  // namespace quillora::test
