#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <chrono>
#include <optional>

namespace quillora {

class L10n;

enum class AIOperationType { summarize, generateTitle, generateTags, extractTask, synthesizeProject, suggestProject, testApiKey };
enum class AIOperationResult { success, failed, timeout, rateLimited, unauthorized };

QString aiOperationTypeName(AIOperationType type);
// The operation's label in the language of `l10n` (the diagnostic line uses Slovak).
QString aiOperationTypeLabel(AIOperationType type, const L10n& l10n);
// "AIOperationType." and the name.
QString aiOperationTypeText(AIOperationType type);
QString aiOperationResultName(AIOperationResult result);
QString aiOperationResultLabel(AIOperationResult result, const L10n& l10n);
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
