/*
 * Holds the help chat as a list model and runs one question at a time through the LLM service.
 * send() trims, checks and shortens the question, then starts _send(), which appends it, awaits a
 * provider and then the answer, and appends exactly one closing entry if the page is still there:
 * an answer, a notice or an error. isSending_ is set for that whole stretch and makes send()
 * refuse another question. history() derives the conversation to send from the same entries the
 * view shows.
 */
#include "features/help/screens/help_assistant_controller.h"

#include <QPointer>

#include "core/services/llm_service.h"
#include "core/utils/logger.h"
#include "l10n/l10n.h"
#include "core/failure_texts/shown_error_text.h"

namespace quillora {

HelpAssistantController::HelpAssistantController(Dependencies deps, QObject* parent)
    : QAbstractListModel(parent), deps_(std::move(deps)) {}

HelpAssistantController::~HelpAssistantController() = default;

int HelpAssistantController::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(entries_.size());
}

QVariant HelpAssistantController::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= entries_.size()) return {};
    const Entry& e = entries_[index.row()];
    switch (role) {
    case TextRole: return e.text;
    case IsUserRole: return e.isUser;
    case IsErrorRole: return e.isError;
    default: return {};
    }
}

QHash<int, QByteArray> HelpAssistantController::roleNames() const {
    return {{TextRole, "text"}, {IsUserRole, "isUser"}, {IsErrorRole, "isError"}};
}

bool HelpAssistantController::send(const QString& question) {
    const QString text = question.trimmed();
    if (text.isEmpty() || isSending_) return false;
    // Text beyond the limit is cut off silently, and the call still reports the question as taken.
    _send(text.left(maxQuestionLength()));
    return true;
}

// For question A, its error and then question B, only B goes out: A is skipped because the next
// entry is an error, and the error itself is skipped too.
QList<ChatMessage> HelpAssistantController::history(const QList<Entry>& entries) {
    QList<ChatMessage> out;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        if (e.isError) continue;
        // A question left without an answer would stand next to the following one, and
        // providers that want turns to alternate refuse two user turns in a row.
        if (e.isUser && i + 1 < entries.size() && entries[i + 1].isError) continue;
        out.append(e.isUser ? ChatMessage::user(e.text) : ChatMessage::assistant(e.text));
    }
    return out;
}

QCoro::Task<void> HelpAssistantController::_send(QString question) {
    append(Entry{question, true, false});
    setSending(true);
    emit scrollToBottomRequested();

    // Taken before the first await; after each one the token tells whether the members may still
    // be used.
    const LifeToken alive = guard_.token();
    HelpAssistantController* const self = this;
    std::shared_ptr<LLMService> llm = deps_.llm;  // kept alive while the answer is awaited
    std::optional<LLMProvider> provider;
    std::optional<ChatResponse> response;
    std::exception_ptr thrown;
    try {
        auto available = llm->getAvailableProvider();
        provider = co_await available;
        // The page may have closed during the first await, and then entries_ must not be read. The
        // history already ends with the new question, which was appended above.
        if (provider && alive) {
            auto chat = llm->chatWithTools(history(self->entries_));
            response = co_await chat;
        }
    } catch (const std::exception& e) {
        Logger::print(QStringLiteral("[HelpAssistant] The question failed: ") + QString::fromUtf8(e.what()));
        thrown = std::current_exception();
    }
    if (!alive) co_return;  // the page was closed: the answer is dropped

    const L10n& t = deps_.texts();
    if (thrown) {
        append(Entry{t.error(shownErrorText(t, thrown)), false, true});
    } else if (!provider) {
        // A notice rather than an error, so the question is not handed back to the field, and both
        // entries go out with later questions.
        append(Entry{t.helpAssistantNoKey(), false, false});
    } else if (response && response->success && response->text && !response->text->trimmed().isEmpty()) {
        append(Entry{response->text->trimmed(), false, false});
    } else {
        QString failure;
        // A reply marked successful but with missing or blank text lands here too. The typed cause
        // is preferred over the plain message, and with neither the failure text is empty.
        if (response) failure = response->cause ? response->cause->userMessage(t) : response->message.value_or(QString());
        append(Entry{t.error(failure), false, true});
    }
    const bool failed = entries_.last().isError;
    // Sending ends before the question is handed back, so a listener that sends it again at once
    // is not refused by send().
    setSending(false);
    if (failed) emit questionReturned(question);
    emit scrollToBottomRequested();
    emit answerFinished();
}

void HelpAssistantController::append(Entry entry) {
    const int row = int(entries_.size());
    // The model must announce the row before the list grows and close the insertion after it. The
    // new row's index is the old size: with three entries it is 3.
    beginInsertRows({}, row, row);
    entries_.append(std::move(entry));
    endInsertRows();
    emit countChanged();
}

void HelpAssistantController::setSending(bool sending) {
    if (isSending_ == sending) return;
    isSending_ = sending;
    emit sendingChanged();
}

}  // namespace quillora
