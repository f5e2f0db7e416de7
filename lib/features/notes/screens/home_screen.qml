import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The home screen: the header with the list's chip and the view switches, the search
// bar while searching, the notes list, and the recording area below it (or the small
// record button over the expanded list).
Rectangle {
    id: home
    objectName: "homeScreen"
    color: AppTheme.screenBackground
    required property var controller   // HomeController
    required property var screen       // HomeScreenController
    property var navigator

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
    Connections {
        target: home.navigator ? home.navigator : null
        ignoreUnknownSignals: true
        function onPageClosed(route, result) {
            if (route !== "projects" || !result) return
            if (result.action === "record") home.screen.toggleRecording()
            else home.controller.selectProject(result.id, result.name, result.icon)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            Layout.rightMargin: AppTheme.spacingS
            Layout.topMargin: AppTheme.spacingS
            Layout.bottomMargin: AppTheme.spacingS
            spacing: AppTheme.spacingS

            // The app's mark.
            Rectangle {
                objectName: "homeMicBadge"
                implicitWidth: 36
                implicitHeight: 36
                radius: 18
                color: AppTheme.primary
                Icon { anchors.centerIn: parent; name: "mic"; size: 20; color: AppTheme.onPrimary }
            }
            ProjectSelectorChip {
                Layout.maximumWidth: home.width * 0.5
                projectId: home.controller.currentProjectId
                projectName: home.controller.currentProjectName
                projectIcon: home.controller.currentProjectIcon
                noteCount: home.controller.noteCount
                onClicked: if (home.navigator) home.navigator.push("projects", {})
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "homeSearchButton"
                iconName: home.controller.isSearching ? "search_off" : "search"
                toolTip: l10n.t.search
                onClicked: home.controller.toggleSearch()
            }
            IconButton {
                objectName: "homeCompactButton"
                iconName: home.controller.isCompactView ? "view_agenda" : "view_headline"
                toolTip: home.controller.isCompactView ? l10n.t.detailedView : l10n.t.compactView
                onClicked: home.controller.toggleCompactView()
            }
            IconButton {
                objectName: "homeExpandButton"
                iconName: home.controller.notesExpanded ? "unfold_less" : "unfold_more"
                toolTip: home.controller.notesExpanded ? l10n.t.collapse : l10n.t.expand
                onClicked: home.controller.toggleNotesExpanded()
            }
            IconButton {
                objectName: "homeSettingsButton"
                iconName: "settings"
                toolTip: l10n.t.settings
                onClicked: if (home.navigator) home.navigator.push("settings", {})
            }
        }

        HomeSearchBar {
            id: searchBar
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            Layout.rightMargin: AppTheme.spacingL
            Layout.bottomMargin: AppTheme.spacingS
            visible: home.controller.isSearching
            onQueryChanged: text => home.controller.setSearchQuery(text)
            Connections {
                target: home.controller
                function onStateChanged() { if (!home.controller.isSearching && searchBar.text.length > 0) searchBar.text = "" }
            }
        }

        NotesSection {
            id: notes
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: home.controller
            screen: home.screen
            onNoteTapped: noteId => {
                if (home.navigator) home.navigator.push("noteDetail", { noteId: noteId, projectId: home.controller.currentProjectId })
            }
        }

        RecordingPanel {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(implicitHeight, home.height * 0.42)
            Layout.bottomMargin: AppTheme.spacingL
            visible: !home.controller.notesExpanded
            landscape: home.height < 620
            recording: home.screen.isRecording
            pulse: home.pulse
            timeText: home.screen.recordingTimeText
            liveActive: home.screen.isRealtimeActive
            liveText: home.screen.liveTranscript
            onTapped: home.screen.toggleRecording()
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

    ConfirmDialog {
        id: notConfigured
        objectName: "transcriptionNotConfiguredDialog"
        title: l10n.t.transcriptionNotConfigured
        message: l10n.t.transcriptionNotConfiguredDesc
        confirmText: l10n.t.openSettings
        cancelText: l10n.t.cancel
        onAnswered: openSettings => home.startupChecks.answerNotConfigured(openSettings)
        onDismissed: home.startupChecks.answerNotConfigured(false)
    }
    Connections {
        target: home.startupChecks
        function onNotConfiguredChanged() { if (home.startupChecks.notConfiguredShown) notConfigured.ask() }
    }

    HomeSheets { screen: home.screen }

    // The way into the interpreter, in the corner beside the record button.
    Loader {
        id: translatorButton
        objectName: "homeTranslatorButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingXl
        active: !home.controller.notesExpanded && !home.controller.isSelectionMode
        source: "qrc:/features/translator/widgets/translator_side_button.qml"
        Connections {
            target: translatorButton.item
            function onClicked() { if (home.navigator) home.navigator.push("translator", {}) }
        }
    }

    MiniRecordButton {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingXl
        visible: home.controller.notesExpanded && !home.controller.isSelectionMode
        recording: home.screen.isRecording
        onClicked: home.screen.onMiniRecordTap()
    }
}
