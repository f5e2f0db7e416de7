/*
 * Builds the settings controller, the desktop's file dialogs and the share sheet, and hands each
 * out through a provider. The controller's callbacks go back to the container when they run, so
 * the desktop service and the whisper bridge are looked up at that moment. The share sheet is
 * given the container's own save dialog, so both providers lead to the same one.
 */
#include "app/providers/settings_providers.h"

#include "core/helpers/desktop_share_sheet.h"
#include "core/helpers/qt_file_picker.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/desktop/desktop_service.h"
#include "core/services/files/qt_save_file_dialog.h"
#include "core/services/transcription/whisper/whisper_model_presence.h"
#include "features/settings/controllers/settings_controller.h"

namespace quillora {

const Provider<SettingsController> settingsProvider(
    QStringLiteral("settingsProvider"), [](ProviderContainer& c) {
        // The callbacks outlive this factory call, so they copy a pointer; the container must
        // outlive the controller.
        ProviderContainer* container = &c;
        auto notifyDesktop = [container] {
            auto reloading = container->read(desktopServiceProvider).reloadSettings();
            Q_UNUSED(reloading);
        };
        auto* controller = new SettingsController(c.read(settingsServiceProvider), notifyDesktop);
        // The bridge is read at the first check, not when the settings are first read.
        controller->setLocalModelCheck([container](QString model) {
            return WhisperModelPresence::check(container->read(whisperBridgeProvider), std::move(model));
        });
        // Deletion waits for the event loop, so letting go of the controller inside one of its own
        // signals does not destroy it mid-call.
        return std::shared_ptr<SettingsController>(controller, [](SettingsController* s) { s->deleteLater(); });
    });

const Provider<SaveFileDialog> saveFileDialogProvider(QStringLiteral("saveFileDialogProvider"), [](ProviderContainer&) {
    return std::static_pointer_cast<SaveFileDialog>(std::make_shared<QtSaveFileDialog>());
});

const Provider<ShareSheet> shareSheetProvider(QStringLiteral("shareSheetProvider"), [](ProviderContainer& c) {
    return std::static_pointer_cast<ShareSheet>(std::make_shared<DesktopShareSheet>(c.read(saveFileDialogProvider)));
});

const Provider<FilePicker> filePickerProvider(QStringLiteral("filePickerProvider"), [](ProviderContainer&) {
    return std::static_pointer_cast<FilePicker>(std::make_shared<QtFilePicker>());
});

}  // namespace quillora
