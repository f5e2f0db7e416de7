#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QStringList>

#include "core/database/tables/writing_styles_table.h"

namespace quillora {

// The writing styles of the settings group: the built-in ones first, then the user's
// own, each group headed by its label (the `group` role: "builtIn" or "custom").
class WritingStyleListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool hasCustom READ hasCustom NOTIFY countChanged)
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        IconRole,
        PromptRole,
        LanguageRole,
        BuiltInRole,
        GroupRole,
        // The first style of its group: its label stands above it.
        FirstOfGroupRole,
        // Whether it can move up or down within its group.
        CanMoveUpRole,
        CanMoveDownRole,
        // The catalogue keys of a built-in style's name and description while the row
        // keeps its shipped texts; empty for a row that shows its own (WritingStyleTexts).
        NameKeyRole,
        DescriptionKeyRole,
    };

    explicit WritingStyleListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // Keeps the order of `styles` within each group.
    void setStyles(const QList<WritingStyle>& styles);
    const QList<WritingStyle>& styles() const { return styles_; }
    int count() const { return static_cast<int>(styles_.size()); }
    bool hasCustom() const;
    // Moves a style one place up (-1) or down (+1) within its group; false when it cannot.
    bool moveWithinGroup(const QString& id, int delta);
    QStringList ids() const;
    // The style of that id, or none.
    std::optional<WritingStyle> style(const QString& id) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<WritingStyle> styles_;
};

}  // namespace quillora
