import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The page of one note. `controller` is its NoteDetailPageController; every decision
// lives there, this view lays the sections out and opens the dialogs it asks for.
Page {
    id: page
    objectName: "noteDetailScreen"
    required property var controller
    property var navigator

    function say(text, kind) {
        if (navigator && navigator.snackbars)
            navigator.snackbars.showMessage(text, kind, kind === "success" ? 3000 : 2000)
    }
    function handleBack() { controller.back(); return true }

    Component.onCompleted: controller.open()
    Component.onDestruction: controller.close()

    background: Rectangle {
        color: AppTheme.screenBackground
        // A note with a task wears a green tint.
        Rectangle { anchors.fill: parent; visible: page.controller.hasTask; color: AppTheme.alpha(AppTheme.success, 0.15) }
    }

    Connections {
        target: page.controller
        function onMessage(text, kind, actionText) { page.say(text, kind) }
        function onCloseRequested(withNote) {
            if (page.navigator) page.navigator.back(withNote ? page.controller.noteId : undefined)
        }
        function onReplaceRequested(noteId, noteIds, noteIndex, projectFilter, direction) {
            if (page.navigator)
                page.navigator.replace("noteDetail", {noteId: noteId, noteIds: noteIds, index: noteIndex, projectId: projectFilter})
        }
        function onMoveSheetRequested(currentProjectId, projects) { moveSheet.show(currentProjectId, projects) }
        function onStylePickerRequested(styles) { stylePicker.show(styles) }
        function onRewriteResultRequested(text, icon, name) { rewriteResult.show(text, icon, name) }
        function onConfirmPermanentDeleteRequested() { permanentDeleteDialog.ask() }
        function onConfirmDeleteAudioRequested() { deleteAudioDialog.ask() }
        function onConfirmDeleteTaskRequested() { deleteTaskDialog.ask() }
        function onExportSheetRequested() { exportSheet.open() }
        function onTagSuggestionsRequested(existingTags, names) { tagSuggestions.show(existingTags, names) }
        function onTagSelectorRequested(allTags, selectedIds) { tagSelector.show(allTags, selectedIds) }
        function onTagSelectorCloseRequested() { tagSelector.close() }
        function onTaskDialogRequested(mode, proposal) { taskDialog.show(mode, proposal) }
        function onReadAloudChoiceRequested() { readChoice.open() }
    }

    header: PageHeader {
        title: l10n.t.noteDetail
        showBack: true
        onBackClicked: page.controller.back()
        IconButton {
            visible: page.controller.showNeighbours
            objectName: "note_previous_button"
            iconName: "chevron_left"
            toolTip: l10n.t.previousNote
            opacity: page.controller.hasPrevious ? 1 : 0.35
            onClicked: page.controller.walk(-1)
        }
        IconButton {
            visible: page.controller.showNeighbours
            objectName: "note_next_button"
            iconName: "chevron_right"
            toolTip: l10n.t.nextNote
            opacity: page.controller.hasNext ? 1 : 0.35
            onClicked: page.controller.walk(1)
        }
        IconButton {
            visible: page.controller.canReadAloud
            objectName: "note_read_aloud_button"
            iconName: page.controller.readAloudActive ? "stop" : "volume_up"
            toolTip: page.controller.readAloudActive ? l10n.t.ttsStopReading : l10n.t.ttsReadAloud
            onClicked: page.controller.readAloudActive ? page.controller.stopReading() : page.controller.toggleReadAloud()
        }
        IconButton {
            objectName: "note_share_button"
            iconName: "share"
            toolTip: l10n.t.share
            onClicked: page.controller.share()
        }
        IconButton {
            id: menuButton
            objectName: "note_menu_button"
            iconName: "more_vert"
            toolTip: l10n.t.moreOptions
            onClicked: { menuRepeater.model = page.controller.menuEntries(); menu.popup(menuButton, 0, menuButton.height) }
        }
    }

    Menu {
        id: menu
        Repeater {
            id: menuRepeater
            delegate: MenuItem {
                required property var modelData
                objectName: "note_menu_" + modelData.value
                text: modelData.label
                onTriggered: page.controller.chooseMenuEntry(modelData.value)
                contentItem: Label {
                    text: modelData.label
                    color: modelData.kind === "error" ? AppTheme.error : modelData.kind === "warning" ? AppTheme.warning : AppTheme.textPrimary
                }
            }
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * AppTheme.spacingL + 80
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: AppTheme.spacingL
            y: AppTheme.spacingL
            width: Math.min(scroller.width - 2 * AppTheme.spacingL, 820)
            spacing: AppTheme.spacingL

            NoteTitleSection { page: page.controller; Layout.fillWidth: true }
            NoteMetadataSection { page: page.controller; Layout.fillWidth: true }
            NoteRewriteSection { page: page.controller }
            NoteSummarySection { visible: page.controller.summaryFirst; page: page.controller; Layout.fillWidth: true }
            NoteTranscriptSection { page: page.controller; Layout.fillWidth: true }
            NoteSummarySection { visible: !page.controller.summaryFirst; page: page.controller; Layout.fillWidth: true }
            NoteTagsSection { page: page.controller; Layout.fillWidth: true }
            NoteTaskSection { visible: page.controller.hasTask; page: page.controller }
            NoteActionsSection { page: page.controller; Layout.fillWidth: true }
            NoteAudioPlayer { visible: page.controller.hasAudioPath; page: page.controller }
            NoteKeepAudioSection { visible: page.controller.hasAudioPath; page: page.controller; Layout.fillWidth: true }
        }

        // Walking to a neighbour with a quick swipe from the page's edge.
        DragHandler {
            id: swipe
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            property real startX: -1
            onActiveChanged: {
                if (active) { startX = centroid.pressPosition.x; return }
                var velocity = centroid.velocity.x
                var width = scroller.width
                if (startX >= 0 && startX < width * 0.25 && velocity > 100) page.controller.walk(-1)
                else if (startX > width - width * 0.25 && velocity < -100) page.controller.walk(1)
                startX = -1
            }
        }
    }

    NoteQuickRecordFab {
        page: page.controller
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingL
    }

    ConfirmDialog {
        id: permanentDeleteDialog
        title: l10n.t.deletePermanently
        message: l10n.t.deleteNoteMessage
        confirmText: l10n.t.delete_
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) page.controller.confirmPermanentDelete() }
    }
    ConfirmDialog {
        id: deleteAudioDialog
        title: l10n.t.deleteAudioTitle
        message: l10n.t.deleteAudioMessage
        confirmText: l10n.t.delete_
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) page.controller.confirmDeleteAudio() }
    }
    ConfirmDialog {
        id: deleteTaskDialog
        title: l10n.t.delete_
        message: l10n.t.deleteTaskConfirm
        confirmText: l10n.t.delete_
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) page.controller.confirmDeleteTask() }
    }
    BottomSheet {
        id: readChoice
        title: l10n.t.ttsReadAloud
        ListTile { Layout.fillWidth: true; iconName: "description"; title: l10n.t.ttsReadTranscript; onClicked: { readChoice.close(); page.controller.readAloud("transcript") } }
        ListTile { Layout.fillWidth: true; iconName: "summarize"; title: l10n.t.ttsReadSummary; onClicked: { readChoice.close(); page.controller.readAloud("summary") } }
    }
    NoteExportSheet { id: exportSheet; page: page.controller }
    NoteMoveSheet { id: moveSheet; page: page.controller }
    WritingStylePicker { id: stylePicker; page: page.controller }
    RewriteResultSheet { id: rewriteResult; page: page.controller }
    CreateTaskDialog { id: taskDialog; page: page.controller }
    TagSuggestionsDialog { id: tagSuggestions; page: page.controller }
    TagSelectorDialog { id: tagSelector; page: page.controller }
}
