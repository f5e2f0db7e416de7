#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace quillora {

// Times in a project archive: local ISO 8601 without a zone ("2026-03-05T09:07:00.000").
// Reading also takes the other ISO 8601 forms; a text without a zone is local time.
class ArchiveDateTime {
public:
    static QString format(const QDateTime& time);
    static std::optional<QDateTime> parse(const QString& text);
};

}  // namespace quillora
