import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The page of one note. `controller` is its NoteDetailPageController; every decision
// lives there, this view lays the sections out and opens the dialogs it asks for.
Page {
    id: screen
    objectName: "noteDetailScreen"
    required property var controller
    property var navigator
    property var routeArgs: ({})
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary


    Component.onCompleted: { controller.attachView(screen); controller.open() }

    // A page reached by walking to a neighbour slides in from that neighbour's side:
    // from the left for the previous note, from the right for the next.
    readonly property int slideFrom: routeArgs && routeArgs.slideFrom ? Math.sign(routeArgs.slideFrom) : 0
    NumberAnimation {
        id: slideIn
        objectName: "noteSlideIn"
        target: screen
        property: "x"
        from: screen.slideFrom * screen.width
        to: 0
        duration: 250
        easing.type: Easing.InOutQuad
    }
    StackView.onActivated: if (slideFrom !== 0) slideIn.start()

    background: Rectangle {
        color: AppTheme.screenBackground
        // A note with a task wears a green tint.
        Rectangle { anchors.fill: parent; visible: screen.controller.hasTask; color: AppTheme.alpha(AppTheme.success, 0.15) }
    }

    Connections {
        target: screen.controller
        function onCloseRequested(withNote) {
            if (screen.navigator) screen.navigator.back(withNote ? screen.controller.noteId : undefined)
        }
        function onReplaceRequested(noteId, noteIds, noteIndex, projectFilter, direction) {
            if (screen.navigator)
                screen.navigator.replace("noteDetail", {noteId: noteId, noteIds: noteIds, index: noteIndex,
                                                        projectId: projectFilter, slideFrom: direction})
        }
        function onMoveSheetRequested(sheet) { moveSheet.show(sheet) }
        function onStylePickerRequested(styles) { stylePicker.show(styles) }
        function onRewriteResultRequested(text, icon, name) { rewriteResult.show(text, icon, name) }
        function onConfirmPermanentDeleteRequested() { permanentDeleteDialog.ask() }
        function onConfirmDeleteAudioRequested() { deleteAudioDialog.ask() }
        function onConfirmDeleteTaskRequested() { deleteTaskDialog.ask() }
        function onExportSheetRequested() { exportSheet.open() }
        function onTagSuggestionsRequested(existingTags, names) { tagSuggestions.show(existingTags, names) }
        function onTagSelectorRequested(allTags, selectedIds) { tagSelector.show(allTags, selectedIds) }
        function onTagSelectorCloseRequested() { tagSelector.finish() }
        function onTaskDialogRequested(mode, proposal) { taskDialog.show(mode, proposal) }
        function onReadAloudChoiceRequested() { readChoice.open() }
    }

    header: PageHeader {
        title: l10n.t.noteDetail
        showBack: true
        onBackClicked: screen.controller.back()
        IconButton {
            visible: screen.controller.showNeighbours
            objectName: "note_previous_button"
            iconName: "chevron_left"
            toolTip: l10n.t.previousNote
            opacity: screen.controller.hasPrevious ? 1 : 0.35
            onClicked: screen.controller.walk(-1)
        }
        IconButton {
            visible: screen.controller.showNeighbours
            objectName: "note_next_button"
            iconName: "chevron_right"
            toolTip: l10n.t.nextNote
            opacity: screen.controller.hasNext ? 1 : 0.35
            onClicked: screen.controller.walk(1)
        }
        IconButton {
            visible: screen.controller.canReadAloud
            objectName: "note_read_aloud_button"
            iconName: screen.controller.readAloudActive ? "stop" : "volume_up"
            toolTip: screen.controller.readAloudActive ? l10n.t.ttsStopReading : l10n.t.ttsReadAloud
            onClicked: screen.controller.readAloudActive ? screen.controller.stopReading() : screen.controller.toggleReadAloud()
        }
        IconButton {
            objectName: "note_share_button"
            iconName: "share"
            toolTip: l10n.t.share
            onClicked: screen.controller.share()
        }
        IconButton {
            id: menuButton
            objectName: "note_menu_button"
            iconName: "more_vert"
            toolTip: l10n.t.moreOptions
            onClicked: { menuRepeater.model = screen.controller.menuEntries(); menu.popup(menuButton, menuButton.width - menu.width, menuButton.height) }
        }
    }

    Menu {
        id: menu
        objectName: "note_menu"
        Material.theme: Material.Dark
        Material.background: AppTheme.sheet
        // As wide as its longest entry (a fixed width cut "Delete recording" in French),
        // and never wider than the window.
        width: {
            var widest = 200
            for (var i = 0; i < menuRepeater.count; ++i) {
                var entry = menuRepeater.itemAt(i)
                if (entry) widest = Math.max(widest, entry.implicitWidth)
            }
            return Math.min(widest, screen.width - 2 * AppTheme.spacingS)
        }
        Repeater {
            id: menuRepeater
            delegate: MenuItem {
                required property var modelData
                objectName: "note_menu_" + modelData.value
                text: modelData.label
                onTriggered: screen.controller.chooseMenuEntry(modelData.value)
                contentItem: Label {
                    text: modelData.label
                    elide: Text.ElideRight
                    color: modelData.kind === "error" ? AppTheme.error : modelData.kind === "warning" ? AppTheme.warning : AppTheme.textPrimary
                }
            }
        }
    }

    Flickable {
        id: scroller
        objectName: "note_page_scroller"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * AppTheme.spacingL
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        // The sections are made once the page has its controller.
        Loader {
            id: column
            active: !!screen.controller
            x: AppTheme.spacingL
            y: AppTheme.spacingL
            width: Math.min(scroller.width - 2 * AppTheme.spacingL, 820)
            sourceComponent: sections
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
                if (startX >= 0 && startX < width * 0.25 && velocity > 100) screen.controller.walk(-1)
                else if (startX > width - width * 0.25 && velocity < -100) screen.controller.walk(1)
                startX = -1
            }
        }
    }

    Component {
        id: sections
        ColumnLayout {
            width: column.width
            spacing: AppTheme.spacingL

            NoteTitleSection { page: screen.controller; Layout.fillWidth: true }
            NoteMetadataSection { page: screen.controller; Layout.fillWidth: true }
            NoteRewriteSection { page: screen.controller }
            // The summary above the transcript or below it, as the display setting says.
            Loader { Layout.fillWidth: true; sourceComponent: screen.controller.summaryFirst ? summarySection : transcriptSection }
            Loader { Layout.fillWidth: true; sourceComponent: screen.controller.summaryFirst ? transcriptSection : summarySection }
            NoteTagsSection { page: screen.controller; Layout.fillWidth: true }
            NoteTaskSection { visible: screen.controller.hasTask; page: screen.controller }
            NoteActionsSection { page: screen.controller; Layout.fillWidth: true }
            NoteAudioPlayer { visible: screen.controller.hasAudioPath; page: screen.controller }
            NoteKeepAudioSection { visible: screen.controller.hasAudioPath; page: screen.controller; Layout.fillWidth: true }
        }
    }
    Component { id: summarySection; NoteSummarySection { page: screen.controller } }
    Component { id: transcriptSection; NoteTranscriptSection { page: screen.controller } }

    // The record button keeps a strip of its own below the sections: floating over them
    // it covered whatever lay at the lower left (a heading, a chip, a button, a time).
    footer: Item {
        objectName: "note_record_strip"
        implicitHeight: fabLoader.implicitHeight + 2 * AppTheme.spacingS
        Rectangle { anchors.top: parent.top; width: parent.width; height: 1; color: AppTheme.divider }
        Loader {
            id: fabLoader
            active: !!screen.controller
            anchors.left: parent.left
            anchors.leftMargin: AppTheme.spacingL
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: NoteQuickRecordFab { page: screen.controller }
        }
    }

    ConfirmDialog {
        id: permanentDeleteDialog
        title: l10n.t.deletePermanently
        message: l10n.t.deleteNoteMessage
        confirmText: l10n.t["delete"]
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) screen.controller.confirmPermanentDelete() }
    }
    ConfirmDialog {
        id: deleteAudioDialog
        objectName: "note_delete_audio_dialog"
        title: l10n.t.deleteAudioTitle
        message: l10n.t.deleteAudioMessage
        confirmText: l10n.t["delete"]
        destructive: true
        // The recording goes, the note stays: an orange question, not a red one.
        confirmColor: AppTheme.warning
        header: RowLayout {
            spacing: AppTheme.spacingS
            Icon {
                Layout.leftMargin: AppTheme.spacingXl
                Layout.topMargin: AppTheme.spacingXl
                name: "audiotrack"
                color: AppTheme.warning
            }
            Label {
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXl
                Layout.rightMargin: AppTheme.spacingXl
                text: deleteAudioDialog.title
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
        }
        onAnswered: (confirmed) => { if (confirmed) screen.controller.confirmDeleteAudio() }
    }
    ConfirmDialog {
        id: deleteTaskDialog
        title: l10n.t["delete"]
        message: l10n.t.deleteTaskConfirm
        confirmText: l10n.t["delete"]
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) screen.controller.confirmDeleteTask() }
    }
    BottomSheet {
        id: readChoice
        title: l10n.t.ttsReadAloud
        ListTile { Layout.fillWidth: true; iconName: "description"; title: l10n.t.ttsReadTranscript; onClicked: { readChoice.close(); screen.controller.readAloud("transcript") } }
        ListTile { Layout.fillWidth: true; iconName: "summarize"; title: l10n.t.ttsReadSummary; onClicked: { readChoice.close(); screen.controller.readAloud("summary") } }
    }
    NoteExportSheet { id: exportSheet; page: screen.controller }
    NoteMoveSheet { id: moveSheet }
    PopupLoader {
        id: passwordDialog
        url: "qrc:/core/widgets/vault_password_dialog.qml"
        initialProperties: ({ prompt: screen.controller ? screen.controller.passwordPrompt : null })
    }
    Connections {
        target: screen.controller ? screen.controller.passwordPrompt : null
        function onOpened(mode, alternative) { passwordDialog.get().askOffering(mode, alternative) }
    }
    WritingStylePicker {
        id: stylePicker
        onChosen: styleId => screen.controller.rewriteWithStyle(styleId)
        onManageRequested: if (screen.navigator) screen.navigator.push("settings", { section: "writingStyles" })
    }
    RewriteResultSheet {
        id: rewriteResult
        onCopyRequested: text => screen.controller.copyText(text)
        onShareRequested: text => screen.controller.shareText(text)
    }
    CreateTaskDialog { id: taskDialog; page: screen.controller }
    // While the language model looks for the note's task; the user waits for its answer.
    readonly property bool generatingTask: controller.taskProgress
    onGeneratingTaskChanged: generatingTask ? taskProgress.show(l10n.t.generatingTask) : taskProgress.close()
    ProgressDialog { id: taskProgress; objectName: "note_task_progress" }
    TagSuggestionsDialog { id: tagSuggestions; page: screen.controller }
    TagSelectorDialog { id: tagSelector; page: screen.controller }
}
