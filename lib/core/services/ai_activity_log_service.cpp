/*
 * Hands out operation ids and keeps the outcomes of operations in a bounded in-memory list shared
 * by the whole process. Starting an operation stores nothing but the raised counter; an entry
 * appears when the caller reports success or failure and passes the id back. Both kinds of report
 * are stamped with the current time and go through one private step that appends, trims, prints
 * and then notifies the listeners.
 */
#include "core/services/ai_activity_log_service.h"

#include <QDebug>

#include "core/utils/secret_redactor.h"
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"

namespace quillora {

AIActivityLogService& AIActivityLogService::instance() {
    static AIActivityLogService service;
    return service;
}

QString AIActivityLogService::startOperation(AIOperationType type) {
    // Raised before use, so the first id starts with "ai_1_". The counter keeps ids apart even
    // when two operations start in the same millisecond.
    ++counter_;
    const QString id = QStringLiteral("ai_%1_%2").arg(counter_).arg(QDateTime::currentMSecsSinceEpoch());
    qInfo().noquote() << QStringLiteral("[AIActivityLog] Started: ") + aiOperationTypeName(type) +
                             QStringLiteral(" (id: ") + id + QStringLiteral(")");
    return id;
}

void AIActivityLogService::logSuccess(AIOperationType type, const QString& operationId,
                                      const std::optional<QString>& provider, const std::optional<QString>& model,
                                      std::optional<std::chrono::milliseconds> duration) {
    add(AIActivityEntry{operationId, type, AIOperationResult::success, QDateTime::currentDateTime(), provider, model,
                        std::nullopt, duration});
}

void AIActivityLogService::logFailure(AIOperationType type, const QString& operationId, AIOperationResult result,
                                      const std::optional<QString>& errorText, const std::optional<QString>& provider,
                                      const std::optional<QString>& model,
                                      std::optional<std::chrono::milliseconds> duration) {
    add(AIActivityEntry{operationId, type, result, QDateTime::currentDateTime(), provider, model,
                        sanitizeError(errorText), duration});
}

void AIActivityLogService::addListener(std::function<void()> listener) { listeners_.append(std::move(listener)); }

std::optional<QString> AIActivityLogService::sanitizeError(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return SecretRedactor::redact(*text).left(maxErrorLength);
}

void AIActivityLogService::add(AIActivityEntry entry) {
    // The log keeps its one wording whatever the interface speaks.
    const L10n logTexts = lookupL10n(QStringLiteral("sk"));
    // Built before the entry is moved into the list below, since a moved-from entry should no
    // longer be read.
    const QString line = QStringLiteral("[AIActivityLog] Logged: ") + aiOperationTypeLabel(entry.type, logTexts) +
                         QStringLiteral(" - ") + aiOperationResultLabel(entry.result, logTexts);
    entries_.append(std::move(entry));
    while (entries_.size() > maxEntries) entries_.removeFirst();
    qInfo().noquote() << line;
    // Listeners run synchronously, after the append and the trim, so one that reads entries()
    // finds the new entry last.
    for (const auto& listener : listeners_) listener();
}

}  // namespace quillora
