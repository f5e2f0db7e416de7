#include "features/settings/widgets/api_key_field_list_model.h"

#include "features/settings/controllers/settings_controller.h"
#include "l10n/l10n_scope.h"

namespace quillora {

namespace {

constexpr int firstRole = ApiKeyFieldListModel::IdRole;
constexpr int lastRole = ApiKeyFieldListModel::EditedRole;

}  // namespace

ApiKeyFieldListModel::ApiKeyFieldListModel(SettingsController& settings, L10nScope& l10n, QObject* parent)
    : QAbstractListModel(parent), settings_(settings), l10n_(l10n) {
    rows_ = snapshot();
    connect(&settings_, &SettingsController::stateChanged, this, &ApiKeyFieldListModel::onStateChanged);
    connect(&l10n_, &L10nScope::languageChanged, this, &ApiKeyFieldListModel::onStateChanged);
}

QString ApiKeyFieldListModel::editedKey(const SettingsState& s, ApiKeyService service) {
    switch (service) {
    case ApiKeyService::groq: return s.groqKey;
    case ApiKeyService::openai: return s.openAIKey;
    case ApiKeyService::elevenLabs: return s.elevenLabsKey;
    case ApiKeyService::anthropic: return s.anthropicKey;
    case ApiKeyService::gemini: return s.geminiKey;
    case ApiKeyService::firecrawl: return s.firecrawlKey;
    }
    return QString();
}

QString ApiKeyFieldListModel::savedKey(const SettingsState& s, ApiKeyService service) {
    switch (service) {
    case ApiKeyService::groq: return s.originalGroqKey;
    case ApiKeyService::openai: return s.originalOpenAIKey;
    case ApiKeyService::elevenLabs: return s.originalElevenLabsKey;
    case ApiKeyService::anthropic: return s.originalAnthropicKey;
    case ApiKeyService::gemini: return s.originalGeminiKey;
    case ApiKeyService::firecrawl: return s.originalFirecrawlKey;
    }
    return QString();
}

bool ApiKeyFieldListModel::shown(const SettingsState& s, ApiKeyService service) {
    switch (service) {
    case ApiKeyService::groq: return s.showGroqKey;
    case ApiKeyService::openai: return s.showOpenAIKey;
    case ApiKeyService::elevenLabs: return s.showElevenLabsKey;
    case ApiKeyService::anthropic: return s.showAnthropicKey;
    case ApiKeyService::gemini: return s.showGeminiKey;
    case ApiKeyService::firecrawl: return s.showFirecrawlKey;
    }
    return false;
}

QString ApiKeyFieldListModel::fieldText(const SettingsState& s, ApiKeyService service) {
    const QString edited = editedKey(s, service);
    return edited == savedKey(s, service) ? QString() : edited;
}

void ApiKeyFieldListModel::setEdited(ApiKeyService service, const QString& key) {
    switch (service) {
    case ApiKeyService::groq: settings_.setGroqKey(key); break;
    case ApiKeyService::openai: settings_.setOpenAIKey(key); break;
    case ApiKeyService::elevenLabs: settings_.setElevenLabsKey(key); break;
    case ApiKeyService::anthropic: settings_.setAnthropicKey(key); break;
    case ApiKeyService::gemini: settings_.setGeminiKey(key); break;
    case ApiKeyService::firecrawl: settings_.setFirecrawlKey(key); break;
    }
}

void ApiKeyFieldListModel::edit(ApiKeyService service, const QString& text) {
    const SettingsState& s = settings_.state();
    if (!text.isEmpty()) {
        setEdited(service, text);
        return;
    }
    // Emptied by typing: a key marked for deletion stays marked, any other field goes
    // back to the stored key.
    const bool markedForDeletion = editedKey(s, service).isEmpty();
    setEdited(service, markedForDeletion ? QString() : savedKey(s, service));
}

void ApiKeyFieldListModel::clear(ApiKeyService service) { setEdited(service, QString()); }

void ApiKeyFieldListModel::put(ApiKeyService service, const QString& key) { setEdited(service, key); }

void ApiKeyFieldListModel::toggleShown(ApiKeyService service) {
    switch (service) {
    case ApiKeyService::groq: settings_.toggleShowGroqKey(); break;
    case ApiKeyService::openai: settings_.toggleShowOpenAIKey(); break;
    case ApiKeyService::elevenLabs: settings_.toggleShowElevenLabsKey(); break;
    case ApiKeyService::anthropic: settings_.toggleShowAnthropicKey(); break;
    case ApiKeyService::gemini: settings_.toggleShowGeminiKey(); break;
    case ApiKeyService::firecrawl: settings_.toggleShowFirecrawlKey(); break;
    }
}

QList<QVariantList> ApiKeyFieldListModel::snapshot() const {
    const SettingsState& s = settings_.state();
    const L10n& t = l10n_.current();
    QList<QVariantList> rows;
    for (const ApiKeyProvider& p : ApiKeyProvider::all()) {
        const QString saved = savedKey(s, p.service);
        const QString edited = editedKey(s, p.service);
        const bool stored = !saved.isEmpty();
        const bool pendingDelete = stored && edited.isEmpty();
        const QString hint = stored && !pendingDelete && edited == saved
                                 ? t.apiKeyConfigured() + QStringLiteral(" · ") + ApiKeyProvider::maskedPreview(saved)
                                 : p.hint();
        rows.append(QVariantList{p.id, p.label(t), p.subtitle(t), hint, shown(s, p.service), stored, pendingDelete,
                                 !edited.isEmpty(), edited != saved});
    }
    return rows;
}

void ApiKeyFieldListModel::onStateChanged() {
    const QList<QVariantList> next = snapshot();
    for (int row = 0; row < next.size(); ++row) {
        if (next.at(row) == rows_.at(row)) continue;
        rows_[row] = next.at(row);
        emit dataChanged(index(row), index(row));
    }
}

int ApiKeyFieldListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ApiKeyFieldListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    if (role == Qt::DisplayRole) role = LabelRole;
    if (role < firstRole || role > lastRole) return {};
    return rows_.at(index.row()).at(role - firstRole);
}

QHash<int, QByteArray> ApiKeyFieldListModel::roleNames() const {
    return {{IdRole, "keyId"},         {LabelRole, "label"},           {SubtitleRole, "subtitle"},
            {HintRole, "hint"},        {ShownRole, "shown"},           {StoredRole, "stored"},
            {PendingDeleteRole, "pendingDelete"}, {CanClearRole, "canClear"}, {EditedRole, "edited"}};
}

}  // namespace quillora
