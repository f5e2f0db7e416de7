#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace quillora::test {

// One condition of a REST read: a column test ("id.gt.x"), or every / any of a list of
// conditions ("and(...)", "or(...)"), as the hosted backend's REST layer writes them.
struct RestCondition {
    enum class Kind { compare, all, any };
    Kind kind = Kind::compare;
    QString column;
    QString op;  // "eq", "gt", "lt"
    QString value;
    QList<RestCondition> children;
};

struct RestOrder {
    QString column;
    bool descending = false;
    bool nullsFirst = false;
};

// What a read asks for: its columns, its filters (all must hold), its order and limit.
struct RestQuery {
    QString columns = QStringLiteral("*");
    QList<RestCondition> filters;
    QList<RestOrder> order;
    std::optional<int> limit;

    // None, with `error` saying why, for a query the REST layer would refuse.
    static std::optional<RestQuery> parse(const QList<QPair<QString, QString>>& params, QString* error);
    // The filters of a write (update, delete): the parameters that are not options.
    static std::optional<QList<RestCondition>> parseFilters(const QList<QPair<QString, QString>>& params,
                                                            QString* error);
};

}  // namespace quillora::test
