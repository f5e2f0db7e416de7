#pragma once

#include "core/providers/provider.h"

namespace quillora {

class FilePicker;
class SaveFileDialog;
class SettingsController;
class ShareSheet;

// The settings screens' state, over the settings store; it mirrors the tray's clipboard
// switches and asks the desktop service to reload when those switches change here.
extern const Provider<SettingsController> settingsProvider;
// The save-file dialog the desktop's share sheet saves shared files through.
extern const Provider<SaveFileDialog> saveFileDialogProvider;
// The system's share sheet (on this desktop: texts to the clipboard, files through the
// save-file dialog).
extern const Provider<ShareSheet> shareSheetProvider;
// The open-file dialog for one file.
extern const Provider<FilePicker> filePickerProvider;

}  // namespace quillora
