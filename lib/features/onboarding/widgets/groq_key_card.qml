import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The Groq card of the first-run pages and the provider picker: the recommended badge,
// the key page, the key field with its paste button, the save button and the lines under
// it. `capture` is a GroqKeyCapture; `controller` (the first-run pages only) gets the
// presses and Enter, and turns the saved button into "Saved — continue".
Rectangle {
    id: card
    required property var capture
    property var controller: null
    property string headerIcon: "bolt"
    property string savedText: l10n.t.onboardingKeySavedContinue
    property string pasteToolTip: l10n.t.apiWizardPaste
    signal savedClicked()

    readonly property bool tracked: controller !== null

    Layout.fillWidth: true
    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingL
    radius: AppTheme.radiusCard
    color: AppTheme.card
    border.width: 2
    border.color: AppTheme.primary

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: AppTheme.spacingL
        spacing: AppTheme.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Icon { name: card.headerIcon; color: AppTheme.primary }
            Label {
                text: "Groq"
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading
                font.bold: true
            }
            Rectangle {
                radius: AppTheme.radiusField
                color: AppTheme.alpha(AppTheme.primary, 0.2)
                implicitWidth: badge.implicitWidth + 2 * AppTheme.spacingS
                implicitHeight: badge.implicitHeight + AppTheme.spacingXs
                Label {
                    id: badge
                    anchors.centerIn: parent
                    text: l10n.t.onboardingRecommended
                    color: AppTheme.primary
                    font.pixelSize: AppTheme.fontCaption
                    font.bold: true
                }
            }
            Item { Layout.fillWidth: true }
        }
        Label {
            Layout.fillWidth: true
            text: l10n.t.groqOnboardingGroqDescription
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        Button {
            id: keysPage
            objectName: "groqGetKey"
            Layout.fillWidth: true
            flat: true
            text: l10n.t.groqOnboardingGetFreeApiKey
            Accessible.name: text
            onClicked: card.capture.openKeysPage()
            background: Rectangle {
                radius: AppTheme.radiusField
                color: keysPage.hovered ? AppTheme.alpha(AppTheme.primary, 0.1) : AppTheme.transparent
                border.width: 1
                border.color: AppTheme.primary
            }
            contentItem: RowLayout {
                spacing: AppTheme.spacingS
                Item { Layout.fillWidth: true }
                Icon { name: "open_in_new"; size: AppTheme.iconSizeDense; color: AppTheme.primary }
                Label {
                    Layout.maximumWidth: keysPage.availableWidth - AppTheme.iconSizeDense - AppTheme.spacingS
                    text: keysPage.text
                    color: AppTheme.primary
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    elide: Text.ElideRight
                }
                Item { Layout.fillWidth: true }
            }
            OnboardingPressTracker { controller: card.controller; action: "openGroqKeys"; enabled: card.tracked }
        }
        Label {
            Layout.bottomMargin: -AppTheme.spacingS
            text: l10n.t.groqApiKey
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontCaption
        }
        TextField {
            id: keyField
            objectName: "groqKeyField"
            Layout.fillWidth: true
            text: card.capture.keyText
            placeholderText: card.capture.keyHint
            placeholderTextColor: AppTheme.textMuted
            font.family: "monospace"
            selectByMouse: true
            leftPadding: AppTheme.spacingM
            rightPadding: paste.width + AppTheme.spacingS
            Accessible.name: l10n.t.groqApiKey
            onTextEdited: card.capture.keyText = text
            onAccepted: card.tracked ? card.controller.submitKey() : card.capture.save()
            background: Rectangle {
                radius: AppTheme.radiusField
                color: AppTheme.field
                border.width: keyField.activeFocus ? 2 : 0
                border.color: AppTheme.primary
            }
            IconButton {
                id: paste
                objectName: "groqPaste"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "content_paste"
                iconSize: AppTheme.iconSizeDense
                toolTip: card.pasteToolTip
                onClicked: card.capture.paste()
                OnboardingPressTracker { controller: card.controller; action: "pasteGroqKey"; enabled: card.tracked }
            }
        }
        Button {
            id: saveButton
            objectName: "groqSave"
            Layout.fillWidth: true
            readonly property bool saved: card.capture.isSaved
            enabled: saved || card.capture.canSave
            highlighted: !saved
            Material.background: saved ? AppTheme.success : undefined
            text: saved ? card.savedText : (card.capture.isSaving ? "" : l10n.t.save)
            Accessible.name: saved ? card.savedText : l10n.t.save
            onClicked: saved ? card.savedClicked() : card.capture.save()
            contentItem: RowLayout {
                spacing: AppTheme.spacingS
                Item { Layout.fillWidth: true }
                BusyIndicator {
                    visible: card.capture.isSaving
                    running: visible
                    implicitWidth: 24
                    implicitHeight: 24
                }
                Icon {
                    visible: saveButton.saved
                    name: "check"
                    size: AppTheme.iconSizeDense
                    color: AppTheme.onPrimary
                }
                Label {
                    visible: saveButton.text !== ""
                    Layout.maximumWidth: saveButton.availableWidth - AppTheme.iconSize
                    text: saveButton.text
                    color: saveButton.enabled ? AppTheme.onPrimary : AppTheme.textMuted
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    elide: Text.ElideRight
                }
                Item { Layout.fillWidth: true }
            }
            OnboardingPressTracker { controller: card.controller; action: "saveGroqKey"; enabled: card.tracked && saveButton.enabled }
        }
        RowLayout {
            objectName: "groqKeyStatus"
            visible: card.capture.keyStatus !== ""
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            BusyIndicator { running: parent.visible; implicitWidth: 20; implicitHeight: 20 }
            Label {
                objectName: "groqKeyStatusText"
                Layout.fillWidth: true
                text: card.capture.keyStatus
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            objectName: "groqKeyError"
            visible: card.capture.keyError !== ""
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Icon { name: "error"; size: AppTheme.iconSizeDense; color: AppTheme.error }
            Label {
                objectName: "groqKeyErrorText"
                Layout.fillWidth: true
                text: card.capture.keyError
                color: AppTheme.error
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
        }
    }
}
