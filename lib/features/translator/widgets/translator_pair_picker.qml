import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The conversation's two languages and whether speech recognition detects them.
BottomSheet {
    id: picker
    objectName: "translatorPairPicker"
    property var controller
    title: l10n.t.translatorPairTitle

    function openWith() {
        const options = controller.languageOptions
        themBox.currentIndex = Math.max(0, options.findIndex(o => o.code === controller.languageB))
        youBox.currentIndex = Math.max(0, options.findIndex(o => o.code === controller.languageA))
        autoSwitch.checked = controller.autoDetect
        open()
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingL
        Layout.rightMargin: AppTheme.spacingL
        spacing: AppTheme.spacingM

        Label { text: l10n.t.translatorPairThem; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
        DropDown {
            id: themBox
            objectName: "translatorPairThem"
            Layout.fillWidth: true
            model: picker.controller ? picker.controller.languageOptions : []
            textRole: "name"
            valueRole: "code"
            Accessible.name: l10n.t.translatorPairThem
        }
        Label { text: l10n.t.translatorPairYou; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
        DropDown {
            id: youBox
            objectName: "translatorPairYou"
            Layout.fillWidth: true
            model: picker.controller ? picker.controller.languageOptions : []
            textRole: "name"
            valueRole: "code"
            Accessible.name: l10n.t.translatorPairYou
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingM
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.translatorPairAutoDetect
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.translatorPairAutoDetectHint
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
            Switch {
                id: autoSwitch
                objectName: "translatorPairAutoDetect"
                Accessible.name: l10n.t.translatorPairAutoDetect
            }
        }
        Button {
            objectName: "translatorPairSave"
            Layout.fillWidth: true
            highlighted: true
            text: l10n.t.translatorPairSave
            onClicked: {
                picker.controller.applyPair(youBox.currentValue, themBox.currentValue, autoSwitch.checked)
                picker.close()
            }
        }
    }
}
