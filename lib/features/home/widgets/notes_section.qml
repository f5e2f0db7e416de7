import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The home list: a spinner while a reload runs, the empty state that fits the list when
// there is nothing, else one card per note, built as it scrolls into view.
Item {
    id: section
    objectName: "notesSection"
    required property var controller   // HomeController
    required property var screen       // HomeScreenController
    property alias list: list
    signal noteTapped(string noteId)
    signal rewriteRequested(string noteId)

    readonly property bool bottomRoom: controller.isSelectionMode || controller.notesExpanded

    // Whether the window has drawn a frame with the list's cards in it.
    readonly property bool framed: listDrawn.drawn

    Loader {
        anchors.fill: parent
        active: section.controller.isLoading
        sourceComponent: LoadingState { objectName: "notesLoadingState" }
    }
    Loader {
        id: emptyLoader
        anchors.fill: parent
        anchors.bottomMargin: section.bottomRoom ? 80 : 0
        active: !section.controller.isLoading && section.controller.noteCount === 0
        // From its file: a long list never compiles it.
        source: "qrc:/features/home/widgets/notes_empty_state.qml"
    }
    Binding {
        target: emptyLoader.item
        when: emptyLoader.item !== null
        property: "kind"
        value: section.controller.emptyKind
    }
    Binding {
        target: emptyLoader.item
        when: emptyLoader.item !== null
        property: "tagFilterOn"
        value: section.controller.selectedTagCount > 0
    }
    ListView {
        id: list
        objectName: "homeNotesList"
        anchors.fill: parent
        visible: !section.controller.isLoading && section.controller.noteCount > 0
        clip: true
        reuseItems: true
        // The cards below the screen, made ahead for scrolling, are made once the first
        // frame is out: before it they would only hold it back.
        cacheBuffer: section.framed ? 400 : 0
        boundsBehavior: Flickable.StopAtBounds
        model: section.controller.notes
        header: Item { width: 1; height: 8 }
        footer: Item { width: 1; height: section.bottomRoom ? 80 : 0 }
        // The cards line up with the header and the search bar; the bar runs in the page's
        // side margin beside them, not over their right edge.
        ScrollBar.vertical: ScrollBar {
            objectName: "homeNotesScrollBar"
            parent: section
            visible: list.visible
            anchors.top: list.top
            anchors.bottom: list.bottom
            anchors.left: list.right
        }
        FrameWatcher {
            id: listDrawn
            active: list.visible && list.count > 0
        }
        Accessible.role: Accessible.List

        delegate: NoteCard {
            // The card declares the note's fields itself; the row's roles are bound to them.
            required property var model
            required property int index
            noteId: model.noteId
            title: model.title
            timeText: model.timeText
            transcript: model.transcript
            summary: model.summary
            hasText: model.hasText
            hasAudio: model.hasAudio
            hasSummary: model.hasSummary
            durationText: model.durationText
            isPinned: model.isPinned
            providerName: model.providerKey.length > 0 ? l10n.t[model.providerKey] : model.providerName
            projectIcon: model.projectIcon
            projectColor: model.projectColor
            selected: model.selected
            transcribing: model.transcribing
            hasTask: model.hasTask
            canRewrite: model.canRewrite
            isTextNote: model.isTextNote

            objectName: AppKeys.noteCard(noteId)
            width: ListView.view.width
            compact: section.controller.isCompactView
            playing: section.screen.playingNoteId === noteId
            isPlaying: playing && section.screen.isPlaying
            progress: playing ? section.screen.playbackProgressValue : 0
            Accessible.description: String(index)

            onTapped: section.controller.isSelectionMode ? section.controller.toggleSelection(noteId)
                                                         : section.noteTapped(noteId)
            onLongPressed: section.controller.startSelection(noteId)
            onSelectionToggled: section.controller.toggleSelection(noteId)
            onPlayClicked: section.screen.togglePlayback(noteId)
            onRewriteClicked: section.rewriteRequested(noteId)
        }
    }
}
