import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Creates or edits a project: its name, one of the emoji icons and one of the colours.
// `ask(project)` opens it (an empty object for a new project); `submitted(name, icon,
// color)` answers a name that is not blank; a blank name keeps it open.
AppDialog {
    id: dialog
    objectName: "projectEditDialog"
    property var iconChoices: []
    property var colorChoices: []
    property bool editing: false
    property string chosenIcon
    property string chosenColor
    signal submitted(string name, string icon, string color)

    function ask(project) {
        editing = !!(project && project.id)
        chosenIcon = editing ? project.icon : iconChoices[0]
        chosenColor = editing ? project.colorText : colorChoices[0]
        nameField.text = editing ? project.name : ""
        open()
    }
    function submit() {
        if (nameField.text.trim().length === 0) return
        close()
        submitted(nameField.text, chosenIcon, chosenColor)
    }

    width: Math.min(480, parent ? parent.width - 2 * AppTheme.spacingXl : 480)
    height: parent ? Math.min(implicitHeight, parent.height - 2 * AppTheme.spacingXl) : implicitHeight
    padding: AppTheme.spacingXl
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: editing ? l10n.t.editProject : l10n.t.newProject
    onOpened: nameField.forceActiveFocus()

    contentItem: Flickable {
        clip: true
        implicitHeight: form.implicitHeight
        contentHeight: form.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: form
            width: parent.width
            spacing: AppTheme.spacingM

            TextField {
                id: nameField
                objectName: "projectNameField"
                Layout.fillWidth: true
                placeholderText: l10n.t.projectName
                Accessible.name: l10n.t.projectName
                onAccepted: dialog.submit()
            }
            Label {
                text: l10n.t.icon
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingS
                Repeater {
                    model: dialog.iconChoices
                    delegate: AbstractButton {
                        id: iconChoice
                        required property string modelData
                        required property int index
                        objectName: "iconChoice_" + index
                        readonly property bool chosen: dialog.chosenIcon === modelData
                        implicitWidth: 44
                        implicitHeight: 44
                        Accessible.name: l10n.t.icon + " " + (index + 1)
                        Accessible.role: Accessible.RadioButton
                        Accessible.checked: chosen
                        background: Rectangle {
                            radius: AppTheme.radiusField
                            color: iconChoice.chosen ? AppTheme.alpha(AppTheme.primary, 0.2) : AppTheme.field
                            border.width: iconChoice.chosen ? 2 : 0
                            border.color: AppTheme.primary
                        }
                        contentItem: EmojiText { text: iconChoice.modelData; size: 22 }
                        onClicked: dialog.chosenIcon = modelData
                    }
                }
            }
            Label {
                text: l10n.t.color
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingS
                Repeater {
                    model: dialog.colorChoices
                    delegate: AbstractButton {
                        id: colorChoice
                        required property string modelData
                        required property int index
                        objectName: "colorChoice_" + index
                        readonly property bool chosen: dialog.chosenColor.toUpperCase() === modelData.toUpperCase()
                        implicitWidth: 36
                        implicitHeight: 36
                        Accessible.name: l10n.t.color + " " + modelData
                        Accessible.role: Accessible.RadioButton
                        Accessible.checked: chosen
                        background: Rectangle {
                            radius: width / 2
                            color: colorChoice.modelData
                            border.width: colorChoice.chosen ? 3 : 0
                            border.color: AppTheme.textPrimary
                        }
                        contentItem: Item {
                            Icon {
                                anchors.centerIn: parent
                                visible: colorChoice.chosen
                                name: "check"
                                size: AppTheme.iconSizeDense
                                color: AppTheme.textPrimary
                            }
                        }
                        onClicked: dialog.chosenColor = modelData
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spacingS
        Item { Layout.fillWidth: true }
        Button {
            objectName: "projectEditCancel"
            Layout.bottomMargin: AppTheme.spacingM
            text: l10n.t.cancel
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "projectEditSubmit"
            Layout.rightMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingM
            text: dialog.editing ? l10n.t.save : l10n.t.create
            highlighted: true
            onClicked: dialog.submit()
        }
    }
}
