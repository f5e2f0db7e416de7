#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include "features/settings/sections/writing_style_list_model.h"

namespace quillora {

class L10nScope;
class WritingStyleRepository;

// The writing-styles group: reads every style and leads to the style editor, which
// creates, changes and deletes. The list is read again only when the editor reports a
// change. The editor's outcome (saved, deleted, failed) is told through `message`, in
// the page's language.
class WritingStylesSectionController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString loadError READ loadError NOTIFY loadingChanged)
    Q_PROPERTY(QObject* styles READ styles CONSTANT)

public:
    // Without `l10n` the editor shows the stored names and the outcomes are in English.
    explicit WritingStylesSectionController(WritingStyleRepository& repository, L10nScope* l10n = nullptr,
                                            QObject* parent = nullptr);

    bool loading() const { return loading_; }
    QString loadError() const { return loadError_; }
    WritingStyleListModel* styles() { return &styles_; }

    Q_INVOKABLE void load();
    QCoro::Task<void> loadStyles();
    // Asks for the editor: with a style's id to edit it, with an empty id to create one.
    Q_INVOKABLE void editStyle(const QString& styleId);
    Q_INVOKABLE void createCustomStyle();
    // One place up (-1) or down (+1) within its group; the new order is stored at once.
    Q_INVOKABLE void moveStyle(const QString& styleId, int delta);
    QCoro::Task<void> storeOrder();
    // The editor's answer: true when it saved or deleted the style.
    Q_INVOKABLE void editorFinished(bool changed);
    // The style editor's state for a style of the list (empty id: a new style), owned by
    // this section; the sheet deletes it when it closes.
    Q_INVOKABLE QObject* makeEditor(const QString& styleId);

signals:
    void loadingChanged();
    void editorRequested(const QString& styleId);
    // kind: "success" or "error"; durationMs 0 leaves the page's usual time.
    void message(const QString& text, const QString& kind, int durationMs = 0);

private:
    WritingStyleRepository& repository_;
    L10nScope* l10n_ = nullptr;
    WritingStyleListModel styles_;
    bool loading_ = true;
    QString loadError_;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
