import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The search field under the header while searching: every change is handed on; the
// clear button empties it. It takes the keyboard focus when shown.
Rectangle {
    id: bar
    objectName: "homeSearchBar"
    property alias text: field.text
    signal queryChanged(string text)

    implicitHeight: 48
    radius: AppTheme.radiusField
    color: AppTheme.field
    onVisibleChanged: if (visible) field.forceActiveFocus()
    Component.onCompleted: if (visible) field.forceActiveFocus()

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spacingM
        anchors.rightMargin: AppTheme.spacingXs
        spacing: AppTheme.spacingS
        Icon { name: "search"; size: 20; color: AppTheme.textMuted }
        TextField {
            id: field
            objectName: "homeSearchField"
            Layout.fillWidth: true
            placeholderText: l10n.t.searchNotes
            color: AppTheme.textPrimary
            selectByMouse: true
            background: Item {}
            Accessible.role: Accessible.EditableText
            Accessible.name: l10n.t.searchNotes
            onTextEdited: bar.queryChanged(text)
        }
        IconButton {
            objectName: "homeSearchClear"
            visible: field.text.length > 0
            iconName: "clear"
            iconSize: 20
            toolTip: l10n.t.clear
            onClicked: {
                field.clear()
                bar.queryChanged("")
                field.forceActiveFocus()
            }
        }
    }
}
