/*
 * Passes the style picker's reads and edits to the writing styles DAO of a database held by
 * reference. Creating a style reads the whole list twice: first to find a sort order behind the
 * last style, then to return the row as it was stored. An edit is turned into a partial row, while
 * deleting and reordering hand their arguments straight on.
 */
#include "core/notes/repositories/writing_style_repository.h"

#include <QUuid>

#include "core/database/daos/writing_styles_dao.h"
#include "core/database/database_exception.h"

namespace quillora {

QCoro::Task<QList<WritingStyle>> WritingStyleRepository::getStylesForPicker() {
    co_return co_await db_.writingStylesDao().getAllStyles();
}

QCoro::Task<WritingStyle> WritingStyleRepository::createCustomStyle(QString name, QString stylePrompt, QString icon,
                                                                    std::optional<QString> contextText,
                                                                    std::optional<QString> outputLanguage) {
    const auto styles = co_await db_.writingStylesDao().getAllStyles();
    qint64 sortOrder = 1;
    // One more than the highest order in use: styles at 3, 7 and 5 give 8. An empty table keeps
    // the initial 1.
    if (!styles.isEmpty()) {
        sortOrder = styles.first().sortOrder;
        for (const auto& s : styles) sortOrder = std::max(sortOrder, s.sortOrder);
        sortOrder += 1;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    WritingStylesCompanion row = WritingStylesCompanion::insert(id, name, stylePrompt);
    row.type = QStringLiteral("custom");
    row.contextText = contextText;
    row.outputLanguage = outputLanguage;
    row.icon = icon;
    row.sortOrder = sortOrder;
    row.isBuiltIn = false;
    co_await db_.writingStylesDao().insertStyle(row);
    const auto readBack = co_await db_.writingStylesDao().getAllStyles();
    for (const auto& s : readBack)
        if (s.id == id) co_return s;
    // Reached when no row of the second read carries the new id.
    throw DatabaseException(QStringLiteral("The new writing style could not be read back"));
}

QCoro::Task<void> WritingStyleRepository::updateStyle(QString id, WritingStyleEdit edit) {
    WritingStylesCompanion row;
    row.name = edit.name;
    row.stylePrompt = edit.stylePrompt;
    row.icon = edit.icon;
    // The clear flag wins over a value given with it. With neither, the field is not assigned at
    // all, which differs from assigning an empty optional. The output language follows the same
    // rule.
    if (edit.clearContextText)
        row.contextText = std::optional<QString>();
    else if (edit.contextText)
        row.contextText = edit.contextText;
    if (edit.clearOutputLanguage)
        row.outputLanguage = std::optional<QString>();
    else if (edit.outputLanguage)
        row.outputLanguage = edit.outputLanguage;
    row.updatedAt = db_.now();
    co_await db_.writingStylesDao().updateStyle(id, row);
}

QCoro::Task<void> WritingStyleRepository::deleteStyle(QString id) { co_await db_.writingStylesDao().deleteStyle(id); }

QCoro::Task<void> WritingStyleRepository::reorderStyles(QStringList orderedIds) {
    const bool stored = co_await db_.writingStylesDao().setSortOrders(orderedIds);
    Q_UNUSED(stored);
}

}  // namespace quillora
