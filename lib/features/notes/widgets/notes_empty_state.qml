import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// What every empty list shows (all notes, a project, the archive, the trash, an empty
// search): the microphone, the invitation to record and three tips.
EmptyState {
    id: empty
    objectName: "notesEmptyState"
    iconName: "mic_none"
    title: l10n.t.noRecordingsYet
    text: l10n.t.tapButtonToStart

    TipCard { iconName: "lightbulb"; heading: l10n.t.emptyStateTipRecord; body: l10n.t.emptyStateTipRecordDesc }
    TipCard { iconName: "bubble_chart"; heading: l10n.t.emptyStateTipBubble; body: l10n.t.emptyStateTipBubbleDesc }
    TipCard { iconName: "share"; heading: l10n.t.helpImportFromWhatsApp; body: l10n.t.emptyStateTipImportDesc }
}
