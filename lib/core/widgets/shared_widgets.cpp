#include "core/widgets/shared_widgets.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QUrl>

#include "core/testing/app_keys.h"
#include "core/theme/app_theme.h"
#include "core/theme/plain_font_files.h"
#include "core/widgets/frame_watcher.h"
#include "core/widgets/popup_keyboard.h"
#include "core/widgets/snackbar_queue.h"
#include "core/widgets/tool_tip_hover.h"
#include "core/widgets/vault_password_form.h"

namespace quillora {

namespace {
// The QML name of each view and its file below qrc:/ (a bare name is in core/widgets/).
struct SharedView {
    const char* name;
    const char* file;
};
constexpr SharedView kViews[] = {
    {"Icon", "icon.qml"},
    {"EmojiText", "emoji_text.qml"},
    {"IconButton", "icon_button.qml"},
    {"DropDown", "drop_down.qml"},
    {"PageHeader", "page_header.qml"},
    {"SectionHeader", "section_header.qml"},
    {"ListTile", "list_tile.qml"},
    {"SwitchTile", "switch_tile.qml"},
    {"TagChip", "tag_chip.qml"},
    {"TagsList", "tags_list.qml"},
    {"ProjectChip", "project_chip.qml"},
    {"EmptyState", "empty_state.qml"},
    {"LoadingState", "loading_state.qml"},
    {"ErrorState", "error_state.qml"},
    {"BottomSheet", "bottom_sheet.qml"},
    {"AppDialog", "app_dialog.qml"},
    {"ConfirmDialog", "confirm_dialog.qml"},
    {"TextInputDialog", "text_input_dialog.qml"},
    {"ProgressDialog", "progress_dialog.qml"},
    {"PopupLoader", "popup_loader.qml"},
    {"SnackbarHost", "snackbar_host.qml"},
    {"CoachMarkOverlay", "coach_mark_overlay.qml"},
    // The home list's views.
    {"NoteCard", "features/home/widgets/note_card.qml"},
    {"NotesSection", "features/home/widgets/notes_section.qml"},
    {"NotesEmptyState", "features/home/widgets/notes_empty_state.qml"},
    {"TipCard", "features/home/widgets/tip_card.qml"},
    {"HomeSearchBar", "features/home/widgets/home_search_bar.qml"},
    {"ProjectSelectorChip", "features/home/widgets/project_selector_chip.qml"},
    {"RecordButton", "features/home/widgets/record_button.qml"},
    {"MiniRecordButton", "features/notes/widgets/mini_record_button.qml"},
    {"RecordingPanel", "features/home/widgets/recording_panel.qml"},
    {"WaveformWidget", "features/home/widgets/waveform_widget.qml"},
    // The home screen's sheets and dialogs.
    {"SynthesisResultBottomSheet", "features/home/widgets/synthesis_result_bottom_sheet.qml"},
    {"TagFilterBottomSheet", "features/home/widgets/tag_filter_bottom_sheet.qml"},
    {"HomeSheets", "features/home/widgets/home_sheets.qml"},
    {"HomeHeader", "features/home/widgets/home_header.qml"},
    {"CountBadge", "features/home/widgets/count_badge.qml"},
    {"SelectionModeHeader", "features/home/widgets/selection_mode_header.qml"},
    {"SelectionActionBar", "features/home/widgets/selection_action_bar.qml"},
    {"HomeOverflowMenu", "features/home/widgets/home_overflow_menu.qml"},
    {"LockedProjectView", "features/home/widgets/locked_project_view.qml"},
    {"HomeDialogs", "features/home/widgets/home_dialogs.qml"},
    // Shared by the home screen and the note page.
    {"NoteMoveSheet", "features/notes/widgets/note_move_sheet.qml"},
    {"WritingStylePicker", "features/notes/widgets/writing_style_picker.qml"},
    {"RewriteResultSheet", "features/note_detail/widgets/rewrite_result_sheet.qml"},
    {"VaultPasswordDialog", "core/widgets/vault_password_dialog.qml"},
    {"LockScreen", "core/widgets/lock_screen.qml"},
    {"WhisperModelDownloadDialogs", "core/widgets/whisper_model_download_dialogs.qml"},
    // The projects page's sheets and dialogs.
    {"ProjectOptionsSheet", "features/projects/widgets/project_options_sheet.qml"},
    {"ProjectExportSheet", "features/notes/widgets/project_export_sheet.qml"},
    {"ProjectZipDialog", "features/projects/widgets/project_zip_dialog.qml"},
    {"ProjectEditDialog", "features/projects/widgets/project_edit_dialog.qml"},
    {"ProjectContextDialog", "features/notes/widgets/project_context_dialog.qml"},
};
}  // namespace

void SharedWidgets::registerQmlTypes() {
    static const bool registered = [] {
        // Before any text is laid out: the icon font's plain file opens in a fraction of
        // the time of its WOFF2 copy, once on each thread that draws icons.
        PlainFontFiles::preferOverWebCopiesOnce();
        // Text drawn from the font's own hinted glyphs: sharp and free of the colour fringes
        // of the distance-field glyphs at the sizes used here, and a first frame with much
        // text needs no distance field made for each glyph (nor their shaders).
        QQuickWindow::setTextRenderType(QQuickWindow::NativeTextRendering);
        AppTheme::registerQmlType();
        AppKeys::registerQmlType();
        qmlRegisterType<FrameWatcher>("Quillora", 1, 0, "FrameWatcher");
        qmlRegisterType<VaultPasswordForm>("Quillora", 1, 0, "VaultPasswordForm");
        qmlRegisterType<ToolTipHover>("Quillora", 1, 0, "ToolTipHover");
        qmlRegisterType<PopupKeyboard>("Quillora", 1, 0, "PopupKeyboard");
        qmlRegisterUncreatableType<SnackbarQueue>("Quillora", 1, 0, "SnackbarQueue",
                                                  QStringLiteral("the window's message bar is made in C++"));
        for (const SharedView& view : kViews) {
            const QString file = QLatin1String(view.file);
            const QString path = file.contains(QLatin1Char('/')) ? file : QStringLiteral("core/widgets/") + file;
            qmlRegisterType(QUrl(QStringLiteral("qrc:/") + path), "Quillora", 1, 0, view.name);
        }
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
