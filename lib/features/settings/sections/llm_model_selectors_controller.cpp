/*
 * Connects the settings state to the three model selectors and opens their editors. The getters
 * derive their answers from the state through LlmModelSelection at each call, and a single change
 * signal tells views to read them again. Writes go the other way, through changeSetting, either
 * directly from pickProvider() or from the callback given to an editor. Opening an editor runs in
 * a fixed order: make it, announce it, then start its model request.
 */
#include "features/settings/sections/llm_model_selectors_controller.h"

#include "features/settings/controllers/settings_controller.h"
#include "l10n/l10n_scope.h"

namespace quillora {

LlmModelSelectorsController::LlmModelSelectorsController(SettingsController& settings,
                                                         ModelIdEditorController::Discover discover, L10nScope& l10n,
                                                         QObject* parent)
    : QObject(parent), settings_(settings), discover_(std::move(discover)), l10n_(l10n) {
    connect(&settings_, &SettingsController::stateChanged, this, &LlmModelSelectorsController::changed);
    // The Groq label contains a translated suffix, so a language change also has to refresh the
    // provider rows.
    connect(&l10n_, &L10nScope::languageChanged, this, &LlmModelSelectorsController::changed);
}

std::optional<LlmProviderEntry> LlmModelSelectorsController::effective() const {
    const SettingsState& s = settings_.state();
    // Worked out afresh at each call, so clearing the key of the provider in effect moves the
    // selector to another offered one, or to none, without any write to the stored choice.
    return LlmModelSelection::effectiveProvider(LlmModelSelection::offeredProviders(LlmKeys::of(s), l10n_.current()),
                                                s.selectedLlmProvider);
}

bool LlmModelSelectorsController::configured() const { return effective().has_value(); }

QString LlmModelSelectorsController::providerId() const {
    const auto entry = effective();
    return entry ? entry->id : QString();
}

QString LlmModelSelectorsController::providerLabel() const {
    const auto entry = effective();
    return entry ? entry->label : QString();
}

QString LlmModelSelectorsController::providerEmoji() const {
    const auto entry = effective();
    return entry ? entry->emoji : QString();
}

QString LlmModelSelectorsController::mainModel() const {
    const auto entry = effective();
    if (!entry) return QString();
    return LlmModelSelection::shownMainModel(settings_.state().selectedLlmModel, entry->id);
}

QVariantList LlmModelSelectorsController::providers() const {
    const SettingsState& s = settings_.state();
    const QList<LlmProviderEntry> offered = LlmModelSelection::offeredProviders(LlmKeys::of(s), l10n_.current());
    // The mark uses the effective provider, not the stored id, so the first row is marked when the
    // stored provider has lost its key.
    const auto current = LlmModelSelection::effectiveProvider(offered, s.selectedLlmProvider);
    QVariantList rows;
    for (const LlmProviderEntry& entry : offered)
        rows.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("emoji"), entry.emoji},
                                {QStringLiteral("current"), current && current->id == entry.id}});
    return rows;
}

bool LlmModelSelectorsController::anyKey() const { return LlmKeys::of(settings_.state()).any(); }

QString LlmModelSelectorsController::sectionProviderId() const {
    const SettingsState& s = settings_.state();
    return LlmModelSelection::sectionProviderId(s.selectedLlmProvider, LlmKeys::of(s));
}

QString LlmModelSelectorsController::strongModel() const {
    // Without a stored strong model the default follows the section's provider, so it changes when
    // another provider is picked.
    return LlmModelSelection::shownStrongModel(settings_.state().selectedLlmModelStrong, sectionProviderId());
}

QString LlmModelSelectorsController::rewriteModel() const {
    return settings_.state().selectedLlmModelRewrite.value_or(QString());
}

void LlmModelSelectorsController::pickProvider(const QString& id) {
    // Issued together: a new provider never keeps the old provider's model.
    settings_.changeSetting(QStringLiteral("selectedLlmProvider"), id);
    // The default is written out as a model id. The strong and rewrite choices are not touched by
    // a new provider.
    settings_.changeSetting(QStringLiteral("selectedLlmModel"), LlmModelSelection::getDefaultModelId(id));
}

ModelIdEditorController* LlmModelSelectorsController::makeEditor(ModelIdEditorController::Kind kind) {
    using Kind = ModelIdEditorController::Kind;
    QString providerId;
    QString model;
    QString field;
    switch (kind) {
    case Kind::main:
        // The main editor works from the provider in effect, which needs a key; the other two use
        // the section's provider, which may have none.
        providerId = this->providerId();
        model = mainModel();
        field = QStringLiteral("selectedLlmModel");
        break;
    case Kind::strong:
        providerId = sectionProviderId();
        model = strongModel();
        field = QStringLiteral("selectedLlmModelStrong");
        break;
    case Kind::rewrite:
        providerId = sectionProviderId();
        model = rewriteModel();
        field = QStringLiteral("selectedLlmModelRewrite");
        break;
    }
    SettingsController* settings = &settings_;
    // The field name is captured by value because the callback runs long after this method has
    // returned. The settings are held by pointer and must outlive the editor. An empty id becomes
    // an invalid QVariant, which stands for no choice.
    auto apply = [settings, field](std::optional<QString> id) {
        settings->changeSetting(field, id ? QVariant(*id) : QVariant());
    };
    // The sheet of the last editor may still be drawing its close: that editor goes only
    // when the next one comes.
    if (lastEditor_) lastEditor_->deleteLater();
    // This controller is the parent, so the last editor goes with it at the latest. lastEditor_ is
    // a QPointer and turns null if an editor is deleted some other way.
    auto* editor = new ModelIdEditorController(kind, providerId, model, discover_, std::move(apply), l10n_, this);
    lastEditor_ = editor;
    return editor;
}

void LlmModelSelectorsController::openEditor(const QString& kind) {
    using Kind = ModelIdEditorController::Kind;
    // Any name other than "strong" or "rewrite" opens the main editor.
    const Kind k = kind == QLatin1String("strong")    ? Kind::strong
                   : kind == QLatin1String("rewrite") ? Kind::rewrite
                                                      : Kind::main;
    // Without an offered provider the main editor would have neither a provider nor a model to
    // start from.
    if (k == Kind::main && !configured()) return;
    ModelIdEditorController* editor = makeEditor(k);
    // Announced before load(), so that a view connected directly has the editor in hand when the
    // request reports that it is waiting.
    emit editorOpened(editor);
    editor->load();
}

}  // namespace quillora
