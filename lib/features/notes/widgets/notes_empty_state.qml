import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// What every empty list shows (all notes, a project, the archive, the trash, an empty
// search): the microphone, the invitation to record and the tips this platform offers.
EmptyState {
    id: empty
    objectName: "notesEmptyState"
    iconName: "mic_none"
    title: l10n.t.noRecordingsYet
    text: l10n.t.tapButtonToStart

    Repeater {
        model: EmptyStateTips.rows
        TipCard {
            required property var modelData
            objectName: "emptyStateTip_" + modelData.headingKey
            iconName: modelData.icon
            heading: l10n.t[modelData.headingKey]
            body: l10n.t[modelData.bodyKey]
        }
    }
}
