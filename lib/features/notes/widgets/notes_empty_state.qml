import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// What an empty list shows. A first start (all notes, a project, the archive) gets the
// microphone, the invitation to record and three tips; a search or tag filter that found
// nothing says so; the trash says that it is empty and offers no recording.
EmptyState {
    id: empty
    // HomeController.emptyKind: "start", "noMatches" or "trash".
    property string kind: "start"
    readonly property bool start: kind !== "noMatches" && kind !== "trash"
    objectName: kind === "noMatches" ? "notesNoMatchesState"
              : kind === "trash" ? "trashEmptyState" : "notesEmptyState"
    iconName: kind === "noMatches" ? "search" : kind === "trash" ? "delete" : "mic_none"
    title: kind === "noMatches" ? l10n.t.noNotesMatch
         : kind === "trash" ? l10n.t.trashIsEmpty : l10n.t.noRecordingsYet
    text: kind === "noMatches" ? l10n.t.noNotesMatchHint
        : kind === "trash" ? l10n.t.trashIsEmptyHint : l10n.t.tapButtonToStart

    TipCard { objectName: "emptyStateTipCard"; visible: empty.start; iconName: "lightbulb"; heading: l10n.t.emptyStateTipRecord; body: l10n.t.emptyStateTipRecordDesc }
    TipCard { objectName: "emptyStateTipCard"; visible: empty.start; iconName: "bubble_chart"; heading: l10n.t.emptyStateTipBubble; body: l10n.t.emptyStateTipBubbleDesc }
    TipCard { objectName: "emptyStateTipCard"; visible: empty.start; iconName: "share"; heading: l10n.t.helpImportFromWhatsApp; body: l10n.t.emptyStateTipImportDesc }
}
