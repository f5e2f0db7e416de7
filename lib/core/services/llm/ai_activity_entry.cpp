/*
 * Turns the enums of a language-model run into text, and the run itself into JSON. Each enum has
 * three forms: a bare name, which toJson writes, that name behind the enum's prefix, and a label
 * from the language catalogue. Names and labels come from separate switches, so a new enumerator
 * needs a case in both, while the prefixed form builds on the name and follows by itself.
 */
#include "core/services/llm/ai_activity_entry.h"

#include "l10n/l10n.h"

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
    // Reached just by a value outside the cases; with no default, a compiler that checks switches
    // can report a missing one.
    return {};
}

QString aiOperationTypeLabel(AIOperationType type, const L10n& l10n) {
    switch (type) {
    case AIOperationType::summarize: return l10n.aiOperationSummarize();
    case AIOperationType::generateTitle: return l10n.aiOperationGenerateTitle();
    case AIOperationType::generateTags: return l10n.aiOperationGenerateTags();
    case AIOperationType::extractTask: return l10n.aiOperationExtractTask();
    case AIOperationType::synthesizeProject: return l10n.aiOperationSynthesizeProject();
    case AIOperationType::suggestProject: return l10n.aiOperationSuggestProject();
    case AIOperationType::testApiKey: return l10n.aiOperationTestApiKey();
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

QString aiOperationResultLabel(AIOperationResult result, const L10n& l10n) {
    switch (result) {
    case AIOperationResult::success: return l10n.aiResultSuccess();
    case AIOperationResult::failed: return l10n.aiResultFailed();
    case AIOperationResult::timeout: return l10n.aiResultTimeout();
    case AIOperationResult::rateLimited: return l10n.aiResultRateLimited();
    case AIOperationResult::unauthorized: return l10n.aiResultUnauthorized();
    }
    return {};
}

QString aiOperationResultText(AIOperationResult result) {
    return QStringLiteral("AIOperationResult.") + aiOperationResultName(result);
}

QJsonObject AIActivityEntry::toJson() const {
    // These four keys are in every entry. A UTC timestamp ends in Z, a local one carries no
    // offset.
    QJsonObject json{{QStringLiteral("id"), id},
                     {QStringLiteral("type"), aiOperationTypeName(type)},
                     {QStringLiteral("result"), aiOperationResultName(result)},
                     {QStringLiteral("timestamp"), timestamp.toString(Qt::ISODateWithMs)}};
    // An unset optional leaves its key out instead of writing null; a set but empty text is still
    // written.
    if (provider) json.insert(QStringLiteral("provider"), *provider);
    if (model) json.insert(QStringLiteral("model"), *model);
    if (errorMessage) json.insert(QStringLiteral("errorMessage"), *errorMessage);
    // A run of 1.5 seconds is written as 1500. The cast settles which QJsonValue constructor is
    // meant, as the count's own type varies by platform.
    if (duration) json.insert(QStringLiteral("durationMs"), static_cast<qint64>(duration->count()));
    return json;
}

}  // namespace quillora
