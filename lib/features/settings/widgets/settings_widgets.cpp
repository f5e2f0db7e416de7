/*
 * Makes the settings views known to QML from one table of names and files. The views of two other
 * features are registered first, then the table is handed to the registry with the folder its
 * paths start from. To add a view, add a row whose path is relative to that folder.
 */
#include "features/settings/widgets/settings_widgets.h"

#include "core/widgets/qml_view_registry.h"
#include "features/note_detail/widgets/note_detail_views.h"
#include "features/settings/sections/sync_views.h"

namespace quillora {

namespace {
// The QML name of each view and its file below qrc:/features/settings/.
constexpr QmlView kViews[] = {
    {"SettingsExpansionSection", "widgets/settings_expansion_section.qml"},
    {"SettingsSliderTile", "widgets/settings_slider_tile.qml"},
    {"SettingsActionTile", "widgets/settings_action_tile.qml"},
    {"SettingsInfoTile", "widgets/settings_info_tile.qml"},
    {"SettingsInfoCard", "widgets/settings_info_card.qml"},
    {"SettingsDangerButton", "widgets/settings_danger_button.qml"},
    {"SettingsTimePresetChip", "widgets/settings_time_preset_chip.qml"},
    {"SettingsApiKeyField", "widgets/settings_api_key_field.qml"},
    {"ApiKeyWizardSheet", "widgets/api_key_wizard_sheet.qml"},
    {"LanguageSelectorSection", "sections/language_selector_section.qml"},
    {"ExportContentTypeSection", "sections/export_content_type_section.qml"},
    {"LlmModelSelectors", "sections/llm_model_selectors.qml"},
    {"ModelIdEditorSheet", "sections/model_id_editor_sheet.qml"},
    {"WritingStylesSection", "sections/writing_styles_section.qml"},
    {"CleanupSections", "sections/cleanup_sections.qml"},
    {"TaskRemindersSection", "sections/task_reminders_section.qml"},
    {"DataTransferDialogs", "utils/data_transfer_dialogs.qml"},
    {"TranscriptionSection", "sections/transcription_section.qml"},
    {"WhisperModelManagerSheet", "widgets/whisper_model_manager_sheet.qml"},
    {"ParakeetModelManagerSheet", "widgets/parakeet_model_manager_sheet.qml"},
    {"AudioInputSection", "sections/audio_input_section.qml"},
    {"AudioOutputSection", "sections/audio_output_section.qml"},
    {"AssistantSection", "sections/assistant_section.qml"},
    {"TtsVoicePicker", "sections/tts_voice_picker.qml"},
};
}  // namespace

void SettingsWidgets::registerQmlTypes() {
    // The initializer of a function-local static runs once, even with several threads calling, so
    // later calls skip the registration. The lambda returns a value merely to give the static
    // something to hold.
    static const bool registered = [] {
        // The views of other features the settings page shows: the sync group and the
        // writing-style editor.
        SyncViews::registerQmlTypes();
        NoteDetailViews::registerQmlTypes();
        // The row "widgets/settings_info_tile.qml" stands for the file
        // qrc:/features/settings/widgets/settings_info_tile.qml; the closing slash of the prefix
        // belongs to that path.
        QmlViewRegistry::registerViews(QStringLiteral("qrc:/features/settings/"), kViews);
        return true;
    }();
    // Nothing reads the flag, and this keeps the compiler from warning about it.
    Q_UNUSED(registered);
}

}  // namespace quillora
