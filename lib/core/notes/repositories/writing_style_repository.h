#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/app_database.h"

namespace quillora {

// What the user changes of a style; the clear flags empty their field whatever it holds.
struct WritingStyleEdit {
    QString name;
    QString stylePrompt;
    QString icon;
    std::optional<QString> contextText{};
    std::optional<QString> outputLanguage{};
    bool clearContextText = false;
    bool clearOutputLanguage = false;
};

// The style picker's list and the user's own styles.
class WritingStyleRepository {
public:
    explicit WritingStyleRepository(AppDatabase& db) : db_(db) {}

    QCoro::Task<QList<WritingStyle>> getStylesForPicker();
    QCoro::Task<WritingStyle> createCustomStyle(QString name, QString stylePrompt, QString icon,
                                                std::optional<QString> contextText = std::nullopt,
                                                std::optional<QString> outputLanguage = std::nullopt);
    QCoro::Task<void> updateStyle(QString id, WritingStyleEdit edit);
    QCoro::Task<void> deleteStyle(QString id);
    // Stores the picker's order: the styles of `orderedIds` in that order; others keep theirs.
    QCoro::Task<void> reorderStyles(QStringList orderedIds);

private:
    AppDatabase& db_;
};

}  // namespace quillora
