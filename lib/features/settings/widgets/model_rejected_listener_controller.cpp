/*
 * Filters model rejections down to those that deserve a sheet. handle stores the accepted event in
 * current_, from which the sheet's getters read, and sheetClosed empties it, which lets the next
 * rejection in. The times in lastShown_ outlive the sheet and hold back repeats for the same
 * model.
 */
#include "features/settings/widgets/model_rejected_listener_controller.h"

#include "core/services/llm/model_rejection_notifier.h"

namespace quillora {

ModelRejectedListenerController::ModelRejectedListenerController(ModelRejectionNotifier* notifier, Clock clock,
                                                                 QObject* parent)
    : QObject(parent), clock_(std::move(clock)) {
    ModelRejectionNotifier* source = notifier ? notifier : ModelRejectionNotifier::instance();
    connect(source, &ModelRejectionNotifier::modelRejected, this, &ModelRejectedListenerController::handle);
}

void ModelRejectedListenerController::setShown(bool shown) {
    if (shown == shown_) return;
    shown_ = shown;
    emit shownChanged();
}

QString ModelRejectedListenerController::displayName(LLMProvider provider) {
    switch (provider) {
    case LLMProvider::anthropic: return QStringLiteral("Anthropic");
    case LLMProvider::openai: return QStringLiteral("OpenAI");
    case LLMProvider::gemini: return QStringLiteral("Google Gemini");
    case LLMProvider::groq: return QStringLiteral("Groq");
    }
    return QString();
}

QString ModelRejectedListenerController::providerName() const {
    return current_ ? displayName(current_->provider) : QString();
}

void ModelRejectedListenerController::handle(const ModelRejection& rejection) {
    // One sheet at a time: what arrives meanwhile is dropped, not queued.
    if (current_ || !shown_) return;
    const QDateTime at = now();
    const auto last = lastShown_.constFind(rejection.rejectedModelId);
    // gateSeconds is 1800: a repeat after 1799 seconds is dropped, one after 1800 passes. A
    // dropped event leaves the stored time alone, so the wait counts from the last sheet opened,
    // not from the last rejection.
    if (last != lastShown_.constEnd() && last->secsTo(at) < gateSeconds) return;
    lastShown_.insert(rejection.rejectedModelId, at);
    current_ = rejection;
    emit sheetChanged();
}

void ModelRejectedListenerController::sheetClosed() {
    if (!current_) return;
    current_.reset();
    emit sheetChanged();
}

void ModelRejectedListenerController::chooseModel() {
    // The sheet goes first, so slots of the settings request already find it closed.
    sheetClosed();
    emit openSettingsRequested(QStringLiteral("llm"));
}

}  // namespace quillora
