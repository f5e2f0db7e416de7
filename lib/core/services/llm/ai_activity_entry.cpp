#include "core/services/llm/ai_activity_entry.h"

namespace quillora {

QString aiOperationTypeName(AIOperationType type) {
    switch (type) {
    case AIOperationType::summarize: return QStringLiteral("summarize");
    case AIOperationType::generateTitle: return QStringLiteral("generateTitle");
    case AIOperationType::generateTags: return QStringLiteral("generateTags");
    case AIOperationType::extractTask: return QStringLiteral("extractTask");
    case AIOperationType::synthesizeProject: return QStringLiteral("synthesizeProject");
    case AIOperationType::suggestProject: return QStringLiteral("suggestProject");
    case AIOperationType::testApiKey: return QStringLiteral("testApiKey");
    }
    return {};
}

QString aiOperationTypeLabel(AIOperationType type) {
    switch (type) {
    case AIOperationType::summarize: return QStringLiteral("Sumarizácia");
    case AIOperationType::generateTitle: return QStringLiteral("Generovanie názvu");
    case AIOperationType::generateTags: return QStringLiteral("Generovanie tagov");
    case AIOperationType::extractTask: return QStringLiteral("Extrakcia úlohy");
    case AIOperationType::synthesizeProject: return QStringLiteral("Syntéza projektu");
    case AIOperationType::suggestProject: return QStringLiteral("Návrh projektu");
    case AIOperationType::testApiKey: return QStringLiteral("Test API kľúča");
    }
    return {};
}

QString aiOperationTypeText(AIOperationType type) { return QStringLiteral("AIOperationType.") + aiOperationTypeName(type); }

QString aiOperationResultName(AIOperationResult result) {
    switch (result) {
    case AIOperationResult::success: return QStringLiteral("success");
    case AIOperationResult::failed: return QStringLiteral("failed");
    case AIOperationResult::timeout: return QStringLiteral("timeout");
    case AIOperationResult::rateLimited: return QStringLiteral("rateLimited");
    case AIOperationResult::unauthorized: return QStringLiteral("unauthorized");
    }
    return {};
}

QString aiOperationResultLabel(AIOperationResult result) {
    switch (result) {
    case AIOperationResult::success: return QStringLiteral("Úspech");
    case AIOperationResult::failed: return QStringLiteral("Zlyhanie");
    case AIOperationResult::timeout: return QStringLiteral("Timeout");
    case AIOperationResult::rateLimited: return QStringLiteral("Rate limit");
    case AIOperationResult::unauthorized: return QStringLiteral("Neplatný kľúč");
    }
    return {};
}

QString aiOperationResultText(AIOperationResult result) {
    return QStringLiteral("AIOperationResult.") + aiOperationResultName(result);
}

QJsonObject AIActivityEntry::toJson() const {
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("type"), aiOperationTypeName(type)},
                     {QStringLiteral("result"), aiOperationResultName(result)},
                     {QStringLiteral("timestamp"), timestamp.toString(Qt::ISODateWithMs)}};
    if (provider) json.insert(QStringLiteral("provider"), *provider);
    if (model) json.insert(QStringLiteral("model"), *model);
    if (errorMessage) json.insert(QStringLiteral("errorMessage"), *errorMessage);
    if (duration) json.insert(QStringLiteral("durationMs"), static_cast<qint64>(duration->count()));
    return json;
}

}  // namespace quillora
