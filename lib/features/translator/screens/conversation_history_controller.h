#pragma once

#include "core/utils/life_guard.h"
#include <QAbstractListModel>
#include <QDateTime>
#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

#include "core/database/daos/conversations_dao.h"

namespace quillora {

class L10n;

// The interpreter's stored conversations, the most recently created first, with their
// turn counts; one can be deleted or chosen.
class ConversationHistoryController : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int count READ count NOTIFY loadingChanged)

public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, SubtitleRole };

    ConversationHistoryController(ConversationsDao& dao, std::function<const L10n&()> texts,
                                  QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool loading() const { return loading_; }
    int count() const { return int(entries_.size()); }

    Q_INVOKABLE void load() { _load(); }
    // After the confirmation: deletes the conversation and its turns, then reloads.
    Q_INVOKABLE void deleteConversation(const QString& id) { _delete(id); }
    // The interface language changed: the subtitles read differently.
    Q_INVOKABLE void retranslate();

    QCoro::Task<void> _load();
    QCoro::Task<void> _delete(QString id);

    // The stored title, or "EN ↔ ES" made of the languages when it has none.
    static QString titleOf(const Conversation& conversation);
    // "1 turn · 5.3.2026 09:07", the time in the local zone.
    static QString subtitleOf(int turnCount, const QDateTime& createdAt, const L10n& t);

signals:
    void loadingChanged();
    void loadFinished();
    void message(const QString& text, const QString& kind);

private:
    ConversationsDao& dao_;
    std::function<const L10n&()> texts_;
    QList<ConversationWithCount> entries_;
    bool loading_ = true;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
