import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The four-page key wizard over an ApiKeyWizardController, as a sheet of 85 % of the
// window's height. Closing it any way but an accepted key hands nothing over.
Popup {
    id: sheet
    required property var wizard
    readonly property var icons: ["info", "person_add", "key", "content_paste"]

    parent: Overlay.overlay

    Material.theme: Material.Dark

    Material.accent: AppTheme.primary
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.min(640, parent.width) : 640
    height: parent ? parent.height * 0.85 : 600
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    padding: 0
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    PopupKeyboard { popup: sheet }
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -AppTheme.radiusSheet
            radius: AppTheme.radiusSheet
            color: AppTheme.sheet
            border.color: AppTheme.divider
        }
    }
    onClosed: wizard.close()
    Connections {
        target: sheet.wizard
        function onClosed() { if (sheet.opened) sheet.close() }
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingM
        Accessible.role: Accessible.Dialog
        Accessible.name: sheet.wizard.title
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingS
            implicitWidth: 40
            implicitHeight: 4
            radius: 2
            color: AppTheme.alpha(AppTheme.textPrimary, 0.24)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingS
            Layout.rightMargin: AppTheme.spacingL
            IconButton {
                objectName: "apiWizardClose"
                iconName: "close"
                toolTip: l10n.t.cancel
                onClicked: sheet.close()
            }
            Label {
                Layout.fillWidth: true
                text: sheet.wizard.title
                horizontalAlignment: Text.AlignHCenter
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            Item { implicitWidth: AppTheme.iconSize + 16 }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingXl
            Layout.rightMargin: AppTheme.spacingXl
            spacing: AppTheme.spacingXs
            Repeater {
                model: sheet.wizard.stepCount
                Rectangle {
                    required property int index
                    Layout.fillWidth: true
                    implicitHeight: 4
                    radius: 2
                    color: index <= sheet.wizard.currentStep ? AppTheme.primary : AppTheme.alpha(AppTheme.textPrimary, 0.12)
                }
            }
        }
        Label {
            objectName: "apiWizardCounter"
            Layout.fillWidth: true
            Layout.rightMargin: AppTheme.spacingXl
            horizontalAlignment: Text.AlignRight
            text: sheet.wizard.counterText
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
        }
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: page.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: page
                width: parent.width - 2 * AppTheme.spacingXl
                x: AppTheme.spacingXl
                spacing: AppTheme.spacingM
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: sheet.icons[sheet.wizard.currentStep]
                    size: 48
                    color: AppTheme.primary
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: [l10n.t.apiWizardStep1Title, l10n.t.apiWizardStep2Title, l10n.t.apiWizardStep3Title,
                           l10n.t.apiWizardStep4Title][sheet.wizard.currentStep]
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontTitle
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: [l10n.t.apiWizardStep1Desc, l10n.t.apiWizardStep2Desc, l10n.t.apiWizardStep3Desc,
                           l10n.t.apiWizardStep4Desc][sheet.wizard.currentStep]
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                }
                SettingsInfoCard {
                    visible: sheet.wizard.currentStep === 0
                    text: l10n.t.apiKeySecurityInfo
                }
                Button {
                    objectName: "apiWizardOpenPage"
                    visible: sheet.wizard.currentStep === 1
                    Layout.fillWidth: true
                    highlighted: true
                    icon.name: ""
                    text: sheet.wizard.openPageLabel
                    onClicked: sheet.wizard.openKeyPage()
                }
                Button {
                    objectName: "apiWizardHaveAccount"
                    visible: sheet.wizard.currentStep === 1
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    text: l10n.t.apiWizardStep2HaveAccount
                    onClicked: sheet.wizard.next()
                }
                Repeater {
                    model: sheet.wizard.currentStep === 2 ? sheet.wizard.instructions : []
                    RowLayout {
                        required property int index
                        required property string modelData
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingM
                        Rectangle {
                            implicitWidth: 28
                            implicitHeight: 28
                            radius: 14
                            color: AppTheme.alpha(AppTheme.primary, 0.2)
                            Label {
                                anchors.centerIn: parent
                                text: index + 1
                                color: AppTheme.primary
                                font.bold: true
                                font.pixelSize: AppTheme.fontCaption
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: modelData
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontBody
                            wrapMode: Text.Wrap
                        }
                    }
                }
                TextField {
                    id: keyField
                    objectName: "apiWizardKeyField"
                    visible: sheet.wizard.currentStep === 3
                    Layout.fillWidth: true
                    text: sheet.wizard.keyText
                    placeholderText: sheet.wizard.keyHint
                    placeholderTextColor: AppTheme.textMuted
                    font.family: "monospace"
                    rightPadding: clearKey.width + AppTheme.spacingS
                    selectByMouse: true
                    Accessible.name: l10n.t.apiWizardStep4Title
                    onTextEdited: sheet.wizard.keyText = text
                    onAccepted: sheet.wizard.saveAndTest()
                    background: Rectangle {
                        radius: AppTheme.radiusField
                        color: AppTheme.field
                        border.width: keyField.activeFocus ? 2 : 0
                        border.color: AppTheme.primary
                    }
                    IconButton {
                        id: clearKey
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: keyField.text.length > 0
                        iconName: "clear"
                        iconSize: AppTheme.iconSizeDense
                        toolTip: l10n.t.clear
                        onClicked: sheet.wizard.clearKey()
                    }
                }
                Button {
                    objectName: "apiWizardPaste"
                    visible: sheet.wizard.currentStep === 3
                    Layout.fillWidth: true
                    text: l10n.t.apiWizardPaste
                    onClicked: sheet.wizard.paste()
                }
                Rectangle {
                    objectName: "apiWizardResult"
                    visible: sheet.wizard.currentStep === 3 && sheet.wizard.result !== "none"
                    Layout.fillWidth: true
                    implicitHeight: resultRow.implicitHeight + 2 * AppTheme.spacingM
                    radius: AppTheme.radiusField
                    readonly property color tone: sheet.wizard.result === "valid" ? AppTheme.success : AppTheme.error
                    color: AppTheme.alpha(tone, 0.12)
                    border.color: AppTheme.alpha(tone, 0.4)
                    RowLayout {
                        id: resultRow
                        anchors.fill: parent
                        anchors.margins: AppTheme.spacingM
                        spacing: AppTheme.spacingS
                        Icon {
                            name: sheet.wizard.result === "valid" ? "check_circle" : "error"
                            color: parent.parent.tone
                        }
                        Label {
                            objectName: "apiWizardResultText"
                            Layout.fillWidth: true
                            text: sheet.wizard.resultText
                            color: AppTheme.textPrimary
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            Layout.rightMargin: AppTheme.spacingL
            Layout.bottomMargin: AppTheme.spacingL
            spacing: AppTheme.spacingS
            Button {
                objectName: "apiWizardBack"
                visible: sheet.wizard.canGoBack
                flat: true
                text: l10n.t.back
                onClicked: sheet.wizard.back()
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "apiWizardContinue"
                visible: !sheet.wizard.isLastStep
                highlighted: true
                text: l10n.t.onboardingContinue
                onClicked: sheet.wizard.next()
            }
            Button {
                objectName: "apiWizardSaveAndTest"
                visible: sheet.wizard.isLastStep
                enabled: !sheet.wizard.testing
                highlighted: true
                text: sheet.wizard.testing ? "" : l10n.t.apiWizardSaveAndTest
                Accessible.name: l10n.t.apiWizardSaveAndTest
                onClicked: sheet.wizard.saveAndTest()
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    running: sheet.wizard.testing
                    visible: running
                }
            }
        }
    }
}
