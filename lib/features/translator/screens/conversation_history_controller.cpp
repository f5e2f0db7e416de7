/*
 * Serves stored conversations as a flat list model, filled from the DAO by _load() and emptied
 * when that read fails. _delete() removes a conversation in the store first and leaves the rows to
 * a following _load(), so entries_ changes only inside a model reset. Both coroutines test a
 * LifeToken after waiting, since the model can be destroyed meanwhile.
 */
#include "features/translator/screens/conversation_history_controller.h"

#include <QPointer>

#include "core/utils/logger.h"
#include "features/translator/screens/translator_controller.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

namespace {
const Logger kLog(QStringLiteral("Conversations"));
}

ConversationHistoryController::ConversationHistoryController(ConversationsDao& dao, std::function<const L10n&()> texts,
                                                             QObject* parent)
    : QAbstractListModel(parent), dao_(dao), texts_(std::move(texts)) {}

int ConversationHistoryController::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant ConversationHistoryController::data(const QModelIndex& index, int role) const {
    // A row past the end, as a stale index may hold, yields an empty QVariant.
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const ConversationWithCount& e = entries_[index.row()];
    switch (role) {
    case IdRole: return e.conversation.id;
    case TitleRole: return titleOf(e.conversation);
    case SubtitleRole: return subtitleOf(e.turnCount, e.conversation.createdAt, texts_());
    default: return {};
    }
}

QHash<int, QByteArray> ConversationHistoryController::roleNames() const {
    return {{IdRole, "conversationId"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}};
}

void ConversationHistoryController::retranslate() {
    // Titles do not depend on the interface language, so only the subtitle role is announced. The
    // test keeps an empty list from producing an index for row -1.
    if (!entries_.isEmpty()) emit dataChanged(index(0), index(int(entries_.size()) - 1), {SubtitleRole});
}

QString ConversationHistoryController::titleOf(const Conversation& conversation) {
    // An empty stored title counts as none.
    if (conversation.title && !conversation.title->isEmpty()) return *conversation.title;
    return TranslatorController::conversationTitle(conversation.languageA, conversation.languageB);
}

QString ConversationHistoryController::subtitleOf(int turnCount, const QDateTime& createdAt, const L10n& t) {
    return t.conversationTurnsCount(turnCount) + QStringLiteral(" \u00b7 ") +
           t.formats().dateTime(createdAt);
}

QCoro::Task<void> ConversationHistoryController::_load() {
    const LifeToken alive = guard_.token();
    // loading_ starts out true, so the first load emits nothing here; later ones announce the
    // change from false.
    if (!loading_) {
        loading_ = true;
        emit loadingChanged();
    }
    QList<ConversationWithCount> loaded;
    try {
        auto read = dao_.getConversationsWithCounts();
        loaded = co_await read;
    } catch (const std::exception& e) {
        // Shown as the empty list: there is nothing the user could do about it here.
        kLog.warning(QStringLiteral("Loading conversations failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!alive) co_return;
    // The list is swapped between the two reset calls, as Qt requires, and loading_ is cleared
    // before the reset ends, so views reacting to it already read false.
    beginResetModel();
    entries_ = std::move(loaded);
    loading_ = false;
    endResetModel();
    // Also the notification for count, which may have changed with the reset.
    emit loadingChanged();
    emit loadFinished();
}

QCoro::Task<void> ConversationHistoryController::_delete(QString id) {
    // id is a parameter by value: the caller's reference may be gone by the time the coroutine
    // resumes.
    const LifeToken alive = guard_.token();
    ConversationHistoryController* const self = this;
    try {
        auto remove = dao_.deleteConversation(id);
        co_await remove;
    } catch (const std::exception& e) {
        kLog.warning(QStringLiteral("Deleting a conversation failed: %1").arg(QString::fromUtf8(e.what())));
        if (alive) emit self->message(self->texts_().error(shownErrorText(self->texts_(), std::current_exception())), QStringLiteral("error"));
        // A failed delete skips the reload and the rows stay as they are.
        co_return;
    }
    if (!alive) co_return;
    auto reload = _load();
    co_await reload;
}

}  // namespace quillora
