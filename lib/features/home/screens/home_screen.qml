import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The home screen: the header (or the selection's), the search bar while searching, the
// recording area, and the notes list or the locked project's view below it; the
// selection's action bar along the bottom in selection mode. What the first frame does not
// show (the search field, the locked view, the selection's bar, sheets and dialogs) is
// made when it is first needed, and loaded from its file then: a type named in this file
// is compiled with the screen even when nothing of it is made.
Rectangle {
    id: home
    objectName: "homeScreen"
    color: AppTheme.screenBackground
    // The fields and cursors in the theme also where the screen stands alone.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    required property var controller   // HomeController
    required property var screen       // HomeScreenController
    property var parts                 // HomePageParts
    property var coachMark: null       // the microphone hint's CoachMarkOverlayController
    property var navigator

    readonly property var selection: parts ? parts.selection : null
    readonly property var homeNavigation: parts ? parts.navigation : null
    readonly property bool landscape: width > height
    readonly property bool lockedView: controller.isCurrentProjectLocked && !controller.isVaultUnlocked

    // Esc first leaves the selection, then the search.
    function handleBack() {
        if (controller.isSelectionMode) { controller.clearSelection(); return true }
        if (controller.isSearching) { controller.toggleSearch(); return true }
        return false
    }

    // The record button's pulse while anything records.
    property real pulse: 1.0
    SequentialAnimation on pulse {
        running: home.screen.isRecording
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 1.15; duration: 1000; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 1.15; to: 1.0; duration: 1000; easing.type: Easing.InOutQuad }
        onRunningChanged: if (!running) home.pulse = 1.0
    }

    Connections {
        target: home.screen
        function onScrollToTopRequested() { notes.list.positionViewAtBeginning() }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        // The page's first frame waits (briefly) for its rows and preferences, so that it
        // draws the list once instead of the loading state and then the list.
        visible: home.controller.firstViewReady
        anchors.leftMargin: home.controller.notesExpanded ? AppTheme.spacingL : AppTheme.spacingXl
        anchors.rightMargin: anchors.leftMargin
        anchors.bottomMargin: home.controller.isSelectionMode ? actionBar.height : 0
        Behavior on anchors.leftMargin { NumberAnimation { duration: 220; easing.type: Easing.InOutQuad } }
        spacing: 0

        HomeHeader {
            Layout.fillWidth: true
            controller: home.controller
            screen: home.screen
            parts: home.parts
            onTagFilterClicked: home.screen.openTagFilter()
        }
        // Made while searching only, so a search starts from an empty field.
        Loader {
            id: searchBar
            Layout.fillWidth: true
            active: home.controller.isSearching
            visible: active
            source: "qrc:/features/home/widgets/home_search_bar.qml"
            Connections {
                target: searchBar.item
                function onQueryChanged(text) { home.controller.setSearchQuery(text) }
            }
        }
        Item { implicitHeight: AppTheme.spacingXs }

        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            property bool settled: false
            Timer { interval: 300; running: true; onTriggered: body.settled = true }
            readonly property bool areaHidden: home.controller.notesExpanded || home.controller.isSelectionMode
                                               || home.controller.isSearching
            readonly property real areaHeight: home.parts
                ? home.parts.recordingAreaHeight(height, home.landscape,
                                                 home.screen.isRealtimeActive && home.screen.liveTranscript.length > 0,
                                                 areaHidden)
                : (areaHidden ? 0 : Math.min(height, 280))

            // The microphone hint's bubble lies below the recording panel, over the list.
            CoachMarkOverlay {
                id: recordingCoachMark
                objectName: "homeRecordingCoachMark"
                z: 1
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: body.areaHeight
                // The page opens at its size; only later changes animate.
                Behavior on height { enabled: body.settled; NumberAnimation { duration: 260; easing.type: Easing.InOutQuad } }
                opacity: body.areaHidden ? 0 : 1
                visible: opacity > 0
                enabled: !body.areaHidden
                Behavior on opacity { NumberAnimation { duration: 160 } }
                controller: home.coachMark

                Item {
                    id: recordingArea
                    objectName: "homeRecordingArea"
                    anchors.fill: parent
                    clip: true

                    RecordingPanel {
                        anchors.centerIn: parent
                        width: parent.width
                        height: Math.min(implicitHeight, parent.height)
                        landscape: home.landscape
                        recording: home.screen.isRecording
                        pulse: home.pulse
                        timeText: home.screen.recordingTimeText
                        liveActive: home.screen.isRealtimeActive
                        liveText: home.screen.liveTranscript
                        onTapped: home.screen.toggleRecording()
                    }
                }
            }
            // The hint speaks the language of the moment.
            Binding {
                target: home.coachMark
                when: home.coachMark !== null
                property: "message"
                value: l10n.t.coachMarkMicrophone
            }

            Loader {
                id: lockedProjectView
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: recordingCoachMark.bottom
                anchors.bottom: parent.bottom
                active: home.lockedView
                visible: active
                source: "qrc:/features/home/widgets/locked_project_view.qml"
                Connections {
                    target: lockedProjectView.item
                    function onUnlockClicked() { if (home.homeNavigation) home.homeNavigation.unlockVault() }
                }
            }
            NotesSection {
                id: notes
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: recordingCoachMark.bottom
                anchors.bottom: parent.bottom
                visible: !home.lockedView
                controller: home.controller
                screen: home.screen
                onNoteTapped: noteId => { if (home.homeNavigation) home.homeNavigation.openNote(noteId) }
                onRewriteRequested: noteId => { if (home.selection) home.selection.rewriteNote(noteId) }
            }

            Loader {
                id: miniRecordButton
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                anchors.bottomMargin: AppTheme.spacingM
                active: home.controller.notesExpanded && !home.controller.isSelectionMode
                visible: active
                source: "qrc:/features/notes/widgets/mini_record_button.qml"
                onLoaded: item.recording = Qt.binding(() => home.screen.isRecording)
                Connections {
                    target: miniRecordButton.item
                    function onClicked() { home.screen.onMiniRecordTap() }
                }
            }
            // The way into the interpreter, beside the middle of the recording area.
            Loader {
                id: translatorButton
                objectName: "homeTranslatorButton"
                anchors.right: parent.right
                anchors.rightMargin: AppTheme.spacingL - column.anchors.rightMargin
                y: home.controller.notesExpanded ? parent.height - height - AppTheme.spacingM
                                                 : body.areaHeight / 2 - 28
                active: !home.controller.isSelectionMode && !home.screen.isRecording
                        && (home.controller.notesExpanded || body.areaHeight > 0)
                source: "qrc:/features/translator/widgets/translator_side_button.qml"
                Connections {
                    target: translatorButton.item
                    function onClicked() { if (home.homeNavigation) home.homeNavigation.openTranslator() }
                }
            }
        }
    }

    Loader {
        id: actionBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: home.controller.isSelectionMode
        visible: active
        source: "qrc:/features/home/widgets/selection_action_bar.qml"
        onLoaded: item.selectedCount = Qt.binding(() => home.controller.selectedCount)
        Connections {
            target: actionBar.item
            function onCopyClicked() { if (home.selection) home.selection.copySelected() }
            function onRewriteClicked() { if (home.selection) home.selection.rewriteSelected() }
            function onMergeClicked() { if (home.selection) home.selection.mergeSelected() }
            function onMoveClicked() { if (home.selection) home.selection.moveSelected() }
            function onShareClicked() { if (home.selection) home.selection.shareSelected() }
            function onDeleteClicked() { if (home.selection) home.selection.deleteSelected() }
            function onCloseClicked() { home.controller.clearSelection() }
        }
    }

    // The questions asked once after the first frame: the provider picker, then whether
    // transcription is set up (a HomeStartupChecks; none when the page is shown without).
    property var startupChecks: null
    Component.onCompleted: if (startupChecks) Qt.callLater(startupChecks.run)

    Loader {
        id: pickerSheet
        objectName: "homeProviderPicker"
        readonly property var picker: home.startupChecks ? home.startupChecks.picker : null
        onPickerChanged: {
            if (picker)
                setSource("qrc:/features/onboarding/widgets/groq_provider_picker_sheet.qml", { controller: picker })
            else
                source = ""
        }
        onLoaded: item.open()
    }

    PopupLoader {
        id: notConfigured
        url: "qrc:/core/widgets/confirm_dialog.qml"
        initialProperties: ({ objectName: "transcriptionNotConfiguredDialog" })
        onLoaded: {
            const keys = () => home.startupChecks && home.startupChecks.notConfiguredKind === "keys"
            item.title = Qt.binding(() => keys() ? l10n.t.apiKeysUnreadableTitle : l10n.t.transcriptionNotConfigured)
            item.message = Qt.binding(() => keys() ? l10n.tr("apiKeysUnreadableDesc", [home.startupChecks.unreadableKeys])
                                                   : l10n.t.transcriptionNotConfiguredDesc)
            item.confirmText = Qt.binding(() => l10n.t.openSettings)
            item.cancelText = Qt.binding(() => l10n.t.cancel)
        }
    }
    Connections {
        target: notConfigured.item
        function onAnswered(openSettings) { home.startupChecks.answerNotConfigured(openSettings) }
        function onDismissed() { home.startupChecks.answerNotConfigured(false) }
    }
    Connections {
        target: home.startupChecks
        function onNotConfiguredChanged() { if (home.startupChecks.notConfiguredShown) notConfigured.get().ask() }
    }

    HomeSheets { screen: home.screen }

    HomeDialogs {
        id: dialogs
        parts: home.parts
    }
}
