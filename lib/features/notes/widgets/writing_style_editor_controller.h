#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "core/database/tables/writing_styles_table.h"
#include "l10n/l10n.h"

namespace quillora {

class WritingStyleRepository;

// The editor of one custom writing style (or of a new one): its icon, name, instructions,
// sample texts and output language; saving validates and writes, deleting removes a
// style that is not built in. The sheet closes on `finished(true)` after either.
class WritingStyleEditorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool editMode READ editMode CONSTANT)
    Q_PROPERTY(bool canDelete READ canDelete CONSTANT)
    Q_PROPERTY(QStringList icons READ icons CONSTANT)
    Q_PROPERTY(QStringList languages READ languages CONSTANT)
    Q_PROPERTY(QString name MEMBER name_ NOTIFY changed)
    Q_PROPERTY(QString stylePrompt MEMBER stylePrompt_ NOTIFY changed)
    Q_PROPERTY(QString contextText MEMBER contextText_ NOTIFY changed)
    Q_PROPERTY(QString outputLanguage MEMBER outputLanguage_ NOTIFY changed)
    Q_PROPERTY(QString icon MEMBER icon_ NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    // Without a style the editor creates one. `shownName` is the style's name as the list
    // shows it (a built-in style's name in the interface's language); saved unchanged, the
    // stored name stays, so that the style keeps following the language.
    WritingStyleEditorController(WritingStyleRepository& styles, std::optional<WritingStyle> style = std::nullopt,
                                 std::optional<QString> shownName = std::nullopt, QObject* parent = nullptr);

    bool editMode() const { return style_.has_value(); }
    bool canDelete() const { return style_ && !style_->isBuiltIn; }
    // The 16 offered icons and the 15 output languages ("" = same as the note).
    static QStringList icons();
    static QStringList languages();
    bool saving() const { return saving_; }
    // The language of the failures it tells; English until set.
    void setTexts(std::function<L10n()> texts) { texts_ = std::move(texts); }

    Q_INVOKABLE void save() { saveAsync(); }
    Q_INVOKABLE void deleteStyle() { deleteAsync(); }
    // False for a blank name or instructions (nothing happens then).
    QCoro::Task<bool> saveAsync();
    QCoro::Task<bool> deleteAsync();

signals:
    void changed();
    // The style was saved or deleted; the sheet closes and the list reloads.
    void finished(bool reload);
    void failed(const QString& text);
    // Which of the two ended the sheet, for its short confirmation.
    void saved();
    void deleted();

private:
    // The text of the failure being handled, logged with its raw message under `what`.
    QString failureText(std::exception_ptr failure, const QString& what) const;

    WritingStyleRepository& styles_;
    std::function<L10n()> texts_;
    std::optional<WritingStyle> style_;
    QString name_;
    QString shownName_;
    QString stylePrompt_;
    QString contextText_;
    QString outputLanguage_;
    QString icon_;
    bool saving_ = false;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
