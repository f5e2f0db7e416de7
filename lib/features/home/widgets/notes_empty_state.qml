import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// What an empty list shows. A first start (all notes, a project, the archive) gets the
// microphone, the invitation to record and the tips this platform offers; a search or tag
// filter that found nothing says so; the trash says that it is empty and offers no recording.
EmptyState {
    id: empty
    // HomeController.emptyKind: "start", "noMatches" or "trash".
    property string kind: "start"
    // Whether a tag filter narrows the list: only then does the hint offer clearing it.
    property bool tagFilterOn: false
    readonly property bool start: kind !== "noMatches" && kind !== "trash"
    objectName: kind === "noMatches" ? "notesNoMatchesState"
              : kind === "trash" ? "trashEmptyState" : "notesEmptyState"
    iconName: kind === "noMatches" ? "search" : kind === "trash" ? "delete" : "mic_none"
    title: kind === "noMatches" ? l10n.t.noNotesMatch
         : kind === "trash" ? l10n.t.trashIsEmpty : l10n.t.noRecordingsYet
    text: kind === "noMatches" ? (tagFilterOn ? l10n.t.noNotesMatchHint : l10n.t.noNotesMatchWordsHint)
        : kind === "trash" ? l10n.t.trashIsEmptyHint : l10n.t.tapButtonToStart

    Repeater {
        model: EmptyStateTips.rows
        TipCard {
            required property var modelData
            objectName: "emptyStateTip_" + modelData.headingKey
            visible: empty.start
            iconName: modelData.icon
            heading: l10n.t[modelData.headingKey]
            body: l10n.t[modelData.bodyKey]
        }
    }
}
