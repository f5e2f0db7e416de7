#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "core/services/llm/ai_activity_entry.h"

namespace quillora {

// The in-memory history of the last language-model runs; nothing is stored.
class AIActivityLogService {
public:
    static constexpr int maxEntries = 20;
    static constexpr int maxErrorLength = 200;

    static AIActivityLogService& instance();

    // A new operation id: "ai_", the counter, "_" and the time in milliseconds.
    QString startOperation(AIOperationType type);
    void logSuccess(AIOperationType type, const QString& operationId, const std::optional<QString>& provider,
                    const std::optional<QString>& model, std::optional<std::chrono::milliseconds> duration);
    void logFailure(AIOperationType type, const QString& operationId, AIOperationResult result,
                    const std::optional<QString>& errorText, const std::optional<QString>& provider = std::nullopt,
                    const std::optional<QString>& model = std::nullopt,
                    std::optional<std::chrono::milliseconds> duration = std::nullopt);

    // Oldest first.
    const QList<AIActivityEntry>& entries() const { return entries_; }
    void addListener(std::function<void()> listener);

    // Keys removed from the whole text first, then cut to 200 characters, so a
    // key at the cut cannot leave a readable prefix behind.
    static std::optional<QString> sanitizeError(const std::optional<QString>& text);

private:
    AIActivityLogService() = default;
    void add(AIActivityEntry entry);

    QList<AIActivityEntry> entries_;
    QList<std::function<void()>> listeners_;
    qint64 counter_ = 0;
};

}  // namespace quillora
