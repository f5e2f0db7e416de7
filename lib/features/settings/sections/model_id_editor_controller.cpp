/*
 * Runs one editor sheet from its opening to a single close. The model and section given at the
 * start fix the list's source; load() or refresh() then fills the list through the request()
 * coroutine, with the built-in list as the fallback. Saving, submitting, picking and closing all
 * meet in finish(), which lets only the first of them count. A generation number, raised by each
 * request and by the close, tells late answers that they are out of date.
 */
#include "features/settings/sections/model_id_editor_controller.h"

#include <QPointer>

#include "core/services/llm/llm_model_list_cache.h"
#include "l10n/l10n_scope.h"

namespace quillora {

// The parameters are moved from, so the source and the field text are built from the members.
// Members initialise in declaration order: sectionProviderId_ and editedModel_ must stay declared
// before source_ and fieldText_.
ModelIdEditorController::ModelIdEditorController(Kind kind, QString sectionProviderId, QString model,
                                                 Discover discover, Apply apply, L10nScope& l10n, QObject* parent)
    : QObject(parent),
      kind_(kind),
      sectionProviderId_(std::move(sectionProviderId)),
      editedModel_(std::move(model)),
      discover_(std::move(discover)),
      apply_(std::move(apply)),
      l10n_(l10n),
      source_(LlmModelSelection::listSource(editedModel_, sectionProviderId_)),
      fieldText_(editedModel_) {
    connect(&l10n_, &L10nScope::languageChanged, this, &ModelIdEditorController::textsChanged);
}

QString ModelIdEditorController::kindName() const {
    switch (kind_) {
    case Kind::strong: return QStringLiteral("strong");
    case Kind::rewrite: return QStringLiteral("rewrite");
    case Kind::main: break;
    }
    return QStringLiteral("main");
}

QString ModelIdEditorController::title() const {
    const L10n& t = l10n_.current();
    switch (kind_) {
    case Kind::strong: return t.strongModelForSynthesis();
    case Kind::rewrite: return t.rewriteModelTitle();
    case Kind::main: break;
    }
    return t.selectLlmModel();
}

QString ModelIdEditorController::hintLine() const {
    const L10n& t = l10n_.current();
    switch (kind_) {
    case Kind::strong: return t.strongModelHint();
    case Kind::rewrite: return t.rewriteModelHint();
    case Kind::main: break;
    }
    return QString();
}

QString ModelIdEditorController::fieldLabel() const {
    return kind_ == Kind::main ? QString() : l10n_.current().llmModelIdLabel();
}

QString ModelIdEditorController::fieldHint() const {
    switch (kind_) {
    // Shows the default that takes over when the strong field is saved empty.
    case Kind::strong: return LlmModelSelection::strongDefaultModelId(sectionProviderId_);
    case Kind::rewrite: return QString();
    case Kind::main: break;
    }
    return l10n_.current().modelIdExampleHint();
}

QString ModelIdEditorController::refreshToolTip() const {
    return kind_ == Kind::rewrite ? QString() : l10n_.current().modelIdRefreshToolTip();
}

void ModelIdEditorController::setFieldText(const QString& text) {
    if (text == fieldText_) return;
    fieldText_ = text;
    emit fieldTextChanged();
}

QString ModelIdEditorController::header() const {
    const L10n& t = l10n_.current();
    // While waiting, models_ may be empty or hold an earlier answer, so the count comes from the
    // built-in list.
    if (waiting_) return t.modelListFallback(LlmModelSelection::builtInModels(source_.listId).size());
    const int count = int(models_.count());
    return answeredFromApi_ ? t.modelListFromApi(count) : t.modelListFallback(count);
}

bool ModelIdEditorController::showNotOfferedWarning() const {
    // Held back until the answer is in, as the still empty list would make any model look missing.
    return !waiting_ && !editedModel_.isEmpty() && !models_.containsId(editedModel_);
}

void ModelIdEditorController::load() {
    // request() runs at once up to its first suspension, and dropping the task does not cancel the
    // coroutine.
    auto running = request();
    Q_UNUSED(running);
}

void ModelIdEditorController::refresh() {
    LLMModelListCache::clear();
    load();
}

QCoro::Task<void> ModelIdEditorController::request() {
    // If a refresh starts request 2 while request 1 is suspended, request 1 resumes, finds 2 in
    // generation_ and leaves the list and the waiting flag to request 2.
    const int generation = ++generation_;
    waiting_ = true;
    emit listChanged();
    QList<LLMModel> answer;
    if (source_.provider && discover_) {
        // Taken before the suspension because the editor may be destroyed during it. The token
        // must be tested first afterwards, since generation_ is a member and cannot be read once
        // the editor is gone.
        const LifeToken alive = guard_.token();
        auto discovering = discover_(*source_.provider);
        answer = co_await discovering;
        // A refresh meanwhile made a newer request; its answer is the one to show.
        if (!alive || generation != generation_) co_return;
    } else {
        answer = LlmModelSelection::builtInModels(source_.listId);
    }
    answeredFromApi_ = source_.provider.has_value() && !answer.isEmpty();
    // An empty answer is replaced by the built-in list, and the header then uses the fallback
    // wording.
    models_.setModels(answer.isEmpty() ? LlmModelSelection::builtInModels(source_.listId) : answer, editedModel_);
    waiting_ = false;
    emit listChanged();
}

void ModelIdEditorController::save() {
    const QString text = fieldText_.trimmed();
    if (!text.isEmpty()) {
        finish(std::optional<QString>(text));
        return;
    }
    // An emptied main model keeps the model; the others go back to their defaults.
    if (kind_ == Kind::main)
        finish(std::nullopt);
    else
        finish(std::optional<QString>());
}

void ModelIdEditorController::submit(const QString& text) {
    const QString trimmed = text.trimmed();
    // A blank text leaves the sheet open, unlike save().
    if (trimmed.isEmpty()) return;
    finish(std::optional<QString>(trimmed));
}

void ModelIdEditorController::pick(const QString& modelId) { finish(std::optional<QString>(modelId)); }

void ModelIdEditorController::close() { finish(std::nullopt); }

void ModelIdEditorController::finish(std::optional<std::optional<QString>> applied) {
    if (!open_) return;
    // Cleared before apply_ runs, so a close() called from within the callback does nothing and
    // closed() is emitted once.
    open_ = false;
    // Makes a request still under way drop its answer.
    ++generation_;
    if (applied && apply_) apply_(*applied);
    emit closed();
}

}  // namespace quillora
