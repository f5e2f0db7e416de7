/*
 * Makes the note page's building blocks known to QML under the module "Quillora". Two controller
 * types are registered by name, then two tables of views go to the registry, each with the
 * resource folder its files are in. All of it happens inside a static initialiser, so repeated
 * calls cost nothing.
 */
#include "features/note_detail/widgets/note_detail_views.h"

#include <QQmlEngine>

#include "core/widgets/qml_view_registry.h"
#include "features/note_detail/screens/note_detail_page_controller.h"
#include "features/notes/widgets/writing_style_editor_controller.h"

namespace quillora {

namespace {
// Each entry pairs the name used in QML with its file, relative to the folder given in
// registerQmlTypes. Renaming a file means changing it here too.
constexpr QmlView kViews[] = {
    {"NoteTitleSection", "note_title_section.qml"},
    {"NoteMetadataSection", "note_metadata_section.qml"},
    {"NoteRewriteSection", "note_rewrite_section.qml"},
    {"NoteSummarySection", "note_summary_section.qml"},
    {"NoteTranscriptSection", "note_transcript_section.qml"},
    {"NoteTagsSection", "note_tags_section.qml"},
    {"NoteTaskSection", "note_task_section.qml"},
    {"NoteActionsSection", "note_actions_section.qml"},
    {"NoteAudioPlayer", "note_audio_player.qml"},
    {"NoteKeepAudioSection", "note_keep_audio_section.qml"},
    {"NoteQuickRecordFab", "note_quick_record_fab.qml"},
    {"NoteExportSheet", "note_export_sheet.qml"},
    {"CreateTaskDialog", "create_task_dialog.qml"},
    {"TagSuggestionsDialog", "tag_suggestions_dialog.qml"},
    {"TagSelectorDialog", "tag_selector_dialog.qml"},
    {"NoteSpinner", "note_spinner.qml"},
};
// The writing style editor is the settings page's too, so it lives with the note widgets.
constexpr QmlView kSharedViews[] = {
    {"WritingStyleEditor", "writing_style_editor.qml"},
};
}  // namespace

void NoteDetailViews::registerQmlTypes() {
    // A function-local static is initialised once, even when threads race for it, so later calls
    // skip the lambda.
    static const bool registered = [] {
        // QML may use the type's name but not create an object of it; the string is the error
        // shown when it tries.
        qmlRegisterUncreatableType<NoteDetailPageController>("Quillora", 1, 0, "NoteDetailPageController",
                                                             QStringLiteral("made for each opened note page"));
        qmlRegisterUncreatableType<WritingStyleEditorController>("Quillora", 1, 0, "WritingStyleEditorController",
                                                                 QStringLiteral("made for each opened editor"));
        QmlViewRegistry::registerViews(QStringLiteral("qrc:/features/note_detail/widgets/"), kViews);
        // A folder applies to a whole table, so a view from another folder needs its own table and
        // call.
        QmlViewRegistry::registerViews(QStringLiteral("qrc:/features/notes/widgets/"), kSharedViews);
        return true;
    }();
    Q_UNUSED(registered);
}

}  // namespace quillora
