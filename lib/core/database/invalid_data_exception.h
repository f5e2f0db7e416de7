#pragma once

#include "core/database/database_exception.h"

namespace quillora {

// A partial row that cannot be written: a field an insert must give is missing, or a
// NOT NULL column got null. Raised before any SQL runs, naming the field.
class InvalidDataException : public DatabaseException {
public:
    InvalidDataException(const QString& field, const QString& message)
        : DatabaseException(message), field_(field) {}

    const QString& field() const { return field_; }

private:
    QString field_;
};

}  // namespace quillora
