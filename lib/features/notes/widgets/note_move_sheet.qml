import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Where the note goes: no project, or one of the projects; the current one is marked.
BottomSheet {
    id: sheet
    required property var page
    property string currentProjectId
    property var projects: []
    objectName: "note_move_sheet"
    title: l10n.t.moveToProject

    function show(current, rows) { currentProjectId = current; projects = rows; open() }

    ListTile {
        objectName: "note_move_inbox"
        Layout.fillWidth: true
        iconName: "inbox"
        title: l10n.t.noProjectLabel
        Icon { visible: sheet.currentProjectId.length === 0; name: "check"; color: AppTheme.primary }
        onClicked: { sheet.close(); sheet.page.moveTo("__inbox__") }
    }
    Repeater {
        model: sheet.projects
        delegate: ItemDelegate {
            required property var modelData
            objectName: "note_move_" + modelData.id
            Layout.fillWidth: true
            onClicked: { sheet.close(); sheet.page.moveTo(modelData.id) }
            contentItem: RowLayout {
                spacing: AppTheme.spacingM
                EmojiText { text: modelData.icon; size: 20 }
                Label { Layout.fillWidth: true; text: modelData.name; color: modelData.color; elide: Text.ElideRight }
                Icon { visible: modelData.id === sheet.currentProjectId; name: "check"; color: AppTheme.primary }
            }
        }
    }
}
