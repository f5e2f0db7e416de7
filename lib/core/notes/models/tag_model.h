#pragma once

#include <QString>

#include "core/database/tables/tags_table.h"

namespace quillora {

// A tag as the screens see it; two models are the same tag when their ids are equal.
struct TagModel {
    QString id;
    QString name;
    QString color;
    qint64 usageCount = 0;

    static TagModel fromDb(const Tag& row) { return TagModel{row.id, row.name, row.color, row.usageCount}; }
    quint32 colorValue() const;
    bool operator==(const TagModel& other) const { return id == other.id; }
};

}  // namespace quillora
