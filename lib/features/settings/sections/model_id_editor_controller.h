#pragma once

#include "core/utils/life_guard.h"
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "features/settings/sections/llm_model_list_model.h"
#include "features/settings/sections/llm_model_selection.h"

namespace quillora {

class L10nScope;

// The sheet that edits one of the three model choices: a free text field and the list of
// the provider's models (from the provider, else the built-in list). Saving or picking
// hands the id over through `apply`; the sheet then closes.
class ModelIdEditorController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString kind READ kindName CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString hintLine READ hintLine NOTIFY textsChanged)
    Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY textsChanged)
    Q_PROPERTY(QString fieldHint READ fieldHint CONSTANT)
    Q_PROPERTY(bool monospace READ monospace CONSTANT)
    Q_PROPERTY(QString refreshToolTip READ refreshToolTip CONSTANT)
    Q_PROPERTY(QString fieldText READ fieldText WRITE setFieldText NOTIFY fieldTextChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY listChanged)
    Q_PROPERTY(QString header READ header NOTIFY listChanged)
    Q_PROPERTY(bool showNotOfferedWarning READ showNotOfferedWarning NOTIFY listChanged)
    Q_PROPERTY(QObject* models READ models CONSTANT)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY closed)

public:
    enum class Kind { main, strong, rewrite };
    // The provider's models now; never fails (the client answers its built-in list).
    using Discover = std::function<QCoro::Task<QList<LLMModel>>(LLMProvider)>;
    // The id to store; none deletes the choice (strong and rewrite only).
    using Apply = std::function<void(std::optional<QString>)>;

    ModelIdEditorController(Kind kind, QString sectionProviderId, QString model, Discover discover, Apply apply,
                            L10nScope& l10n, QObject* parent = nullptr);

    Kind kind() const { return kind_; }
    QString kindName() const;
    QString title() const;
    QString hintLine() const;
    QString fieldLabel() const;
    QString fieldHint() const;
    bool monospace() const { return kind_ != Kind::main; }
    QString refreshToolTip() const;
    QString fieldText() const { return fieldText_; }
    void setFieldText(const QString& text);
    bool waiting() const { return waiting_; }
    QString header() const;
    bool showNotOfferedWarning() const;
    LlmModelListModel* models() { return &models_; }
    const LlmModelListSource& source() const { return source_; }
    bool isOpen() const { return open_; }

    // Starts the model request; a refresh empties the shared model-list cache first.
    Q_INVOKABLE void load();
    Q_INVOKABLE void refresh();
    // The Save button: the trimmed field.
    Q_INVOKABLE void save();
    // Enter in the field: only a text that is not blank is applied.
    Q_INVOKABLE void submit(const QString& text);
    Q_INVOKABLE void pick(const QString& modelId);
    Q_INVOKABLE void close();

    QCoro::Task<void> request();

signals:
    void textsChanged();
    void fieldTextChanged();
    void listChanged();
    void closed();

private:
    void finish(std::optional<std::optional<QString>> applied);

    Kind kind_;
    QString sectionProviderId_;
    QString editedModel_;  // as the sheet opened: the list's mark and the warning use it
    Discover discover_;
    Apply apply_;
    L10nScope& l10n_;
    LlmModelListSource source_;
    LlmModelListModel models_;
    QString fieldText_;
    bool waiting_ = false;
    bool answeredFromApi_ = false;
    int generation_ = 0;
    bool open_ = true;
    // Last: ends the tokens of work still under way before the other members go.
    LifeGuard guard_;
};

}  // namespace quillora
