#pragma once

#include "core/utils/life_guard.h"
#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/services/llm/chat_message.h"
#include "core/services/llm/chat_response.h"
#include "core/services/llm/llm_provider.h"

namespace quillora {

class L10n;
class LLMService;

// The help assistant's chat: the user's questions and the answers, notices and errors
// in the order they came, one question at a time. Nothing is stored: the conversation
// ends with the page.
class HelpAssistantController : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool isSending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The longest question the field takes: the whole conversation goes with every
    // question, so one question must leave room for it.
    Q_PROPERTY(int maxQuestionLength READ maxQuestionLength CONSTANT)

public:
    enum Role { TextRole = Qt::UserRole + 1, IsUserRole, IsErrorRole };

    struct Entry {
        QString text;
        bool isUser = false;
        bool isError = false;
    };

    struct Dependencies {
        // The client of this page; shared so that an answer under way outlives the page.
        std::shared_ptr<LLMService> llm;
        std::function<const L10n&()> texts;
    };

    explicit HelpAssistantController(Dependencies deps, QObject* parent = nullptr);
    ~HelpAssistantController() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool isSending() const { return isSending_; }
    int count() const { return int(entries_.size()); }
    static constexpr int maxQuestionLength() { return 4000; }
    const QList<Entry>& entries() const { return entries_; }

    // Sends `question` unless it is blank or an answer is awaited; true when it was taken
    // (the view then clears its field).
    Q_INVOKABLE bool send(const QString& question);

    // The conversation the next question goes out with: every question and answer, not
    // the errors nor the questions that got one (they come back to the field instead).
    static QList<ChatMessage> history(const QList<Entry>& entries);

signals:
    void sendingChanged();
    void countChanged();
    // The list grew: the view scrolls to its end.
    void scrollToBottomRequested();
    // A question whose answer failed, for the field to offer again.
    void questionReturned(const QString& question);
    // Finished with one question (answer, notice or error appended).
    void answerFinished();

private:
    QCoro::Task<void> _send(QString question);
    void append(Entry entry);
    void setSending(bool sending);

    Dependencies deps_;
    QList<Entry> entries_;
    bool isSending_ = false;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
