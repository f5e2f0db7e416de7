#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <stdexcept>

#include "core/services/notes/parsed_task.h"

namespace quillora {

// A JSON answer whose fields have the wrong type.
class TaskResponseTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Turns the model's answer (a JSON object, or "TASK:/DUE DATE:/NOTES:" lines) into a
// ParsedTask, and Slovak or English due-date words into a date relative to `today`.
class TaskResponseParser {
public:
    static ParsedTask parseJson(const QJsonObject& object, const QDate& today);
    static ParsedTask parseText(const QString& text, const QDate& today);
    static std::optional<QDateTime> parseDueDate(const QString& text, const QDate& today);
};

}  // namespace quillora
