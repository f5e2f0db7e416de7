/*
 * Compares, merges and exports the settings value. Undoing, keeping and exporting each expand the
 * header's field list, so a field added there is covered by all three. `hasUnsavedChanges()` names
 * its pairs by hand and has to be extended separately.
 */
#include "features/settings/state/settings_state.h"

namespace quillora {

namespace {

QVariant toVariant(bool value) { return value; }
QVariant toVariant(int value) { return value; }
QVariant toVariant(const QString& value) { return value; }
// An absent value becomes an invalid QVariant, which stays distinct from an empty string.
QVariant toVariant(const std::optional<QString>& value) { return value ? QVariant(*value) : QVariant(); }
QVariant toVariant(TranscriptionProvider value) { return transcriptionProviderName(value); }
QVariant toVariant(const TimeOfDay& value) {
    return QVariantMap{{QStringLiteral("hour"), value.hour}, {QStringLiteral("minute"), value.minute}};
}

}  // namespace

bool SettingsState::hasUnsavedChanges() const {
    if (isLoading) return false;
    return elevenLabsKey != originalElevenLabsKey || anthropicKey != originalAnthropicKey ||
           openAIKey != originalOpenAIKey || geminiKey != originalGeminiKey || groqKey != originalGroqKey ||
           firecrawlKey != originalFirecrawlKey || selectedProvider != originalProvider ||
           autoTranscribe != originalAutoTranscribe ||
           selectedTranscriptionLanguage != originalTranscriptionLanguage ||
           selectedAppLanguage != originalAppLanguage;
}

void SettingsState::undoChange(const SettingsState& before, const SettingsState& after) {
// With 15 before and 30 after, a field still at 30 returns to 15; one the user has since set to 60
// stays at 60.
#define QUILLORA_SETTINGS_STATE_UNDO(type, name, initial) \
    if (after.name != before.name && name == after.name) name = before.name;
    QUILLORA_SETTINGS_STATE_FIELDS(QUILLORA_SETTINGS_STATE_UNDO)
#undef QUILLORA_SETTINGS_STATE_UNDO
}

void SettingsState::keepChanges(const SettingsState& before, const SettingsState& now) {
// This object holds the freshly loaded values: if a field went from 15 to 30 during the load, 30
// replaces whatever was read; an untouched field keeps the loaded value.
#define QUILLORA_SETTINGS_STATE_KEEP(type, name, initial) \
    if (now.name != before.name) name = now.name;
    QUILLORA_SETTINGS_STATE_FIELDS(QUILLORA_SETTINGS_STATE_KEEP)
#undef QUILLORA_SETTINGS_STATE_KEEP
}

QVariantMap SettingsState::toVariantMap() const {
    QVariantMap map;
#define QUILLORA_SETTINGS_STATE_EXPORT(type, name, initial) map.insert(QStringLiteral(#name), toVariant(name));
    QUILLORA_SETTINGS_STATE_FIELDS(QUILLORA_SETTINGS_STATE_EXPORT)
#undef QUILLORA_SETTINGS_STATE_EXPORT
    map.insert(QStringLiteral("hasUnsavedChanges"), hasUnsavedChanges());
    return map;
}

}  // namespace quillora
