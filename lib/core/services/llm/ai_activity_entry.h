#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

namespace quillora {

enum class AIOperationType { summarize, generateTitle, generateTags, extractTask, synthesizeProject, suggestProject, testApiKey };
enum class AIOperationResult { success, failed, timeout, rateLimited, unauthorized };

QString aiOperationTypeName(AIOperationType type);
// The Slovak label of the diagnostic line.
QString aiOperationTypeLabel(AIOperationType type);
// "AIOperationType." and the name.
QString aiOperationTypeText(AIOperationType type);
QString aiOperationResultName(AIOperationResult result);
QString aiOperationResultLabel(AIOperationResult result);
QString aiOperationResultText(AIOperationResult result);

// One recorded language-model run.
struct AIActivityEntry {
    QString id;
    AIOperationType type = AIOperationType::summarize;
    AIOperationResult result = AIOperationResult::success;
    QDateTime timestamp;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<QString> errorMessage;
    std::optional<std::chrono::milliseconds> duration;

    QJsonObject toJson() const;
};

}  // namespace quillora
