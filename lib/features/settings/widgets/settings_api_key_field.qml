import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One provider's key on a bordered card: label and subtitle with a "Get key" button, the
// masked field with its eye and clear buttons. The field holds only what the user types;
// a stored key shows as a masked hint. The owner decides what every action does.
Rectangle {
    id: field
    property string keyId
    property string label
    property string subtitle
    property string hint
    property bool shown: false
    property bool canClear: false
    property string getKeyLabel
    property alias text: input.text
    signal edited(string text)
    signal toggleShown()
    signal cleared()
    signal getKey()

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingM
    radius: AppTheme.radiusField
    color: AppTheme.card
    border.color: AppTheme.alpha(AppTheme.textPrimary, 0.08)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: AppTheme.spacingM
        spacing: AppTheme.spacingS
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: field.label
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: field.subtitle.length > 0
                    text: field.subtitle
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
            Button {
                objectName: "settingsGetKey_" + field.keyId
                text: field.getKeyLabel
                flat: true
                Accessible.name: field.getKeyLabel + " " + field.label
                onClicked: field.getKey()
            }
        }
        TextField {
            id: input
            objectName: "settingsKey_" + field.keyId
            Layout.fillWidth: true
            placeholderText: field.hint
            placeholderTextColor: AppTheme.textMuted
            font.family: "monospace"
            font.pixelSize: AppTheme.fontBody
            echoMode: field.shown ? TextInput.Normal : TextInput.Password
            passwordCharacter: "•"
            leftPadding: AppTheme.spacingM
            rightPadding: buttons.width + AppTheme.spacingS
            selectByMouse: true
            Accessible.name: field.label
            background: Rectangle {
                radius: AppTheme.radiusField
                color: AppTheme.field
                border.width: input.activeFocus ? 2 : 0
                border.color: AppTheme.primary
            }
            onTextEdited: field.edited(text)
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                IconButton {
                    objectName: "settingsShow_" + field.keyId
                    iconName: field.shown ? "visibility_off" : "visibility"
                    iconSize: AppTheme.iconSizeDense
                    iconColor: AppTheme.textSecondary
                    toolTip: field.label
                    onClicked: field.toggleShown()
                }
                IconButton {
                    objectName: "settingsClear_" + field.keyId
                    visible: field.canClear
                    iconName: "clear"
                    iconSize: AppTheme.iconSizeDense
                    iconColor: AppTheme.textSecondary
                    toolTip: l10n.t.clear
                    onClicked: field.cleared()
                }
            }
        }
    }
}
