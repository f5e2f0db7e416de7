import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The provider picker: a Groq key, the user's own provider, or on without one. It closes
// only through those three ways (`controller` is a GroqProviderPickerController); Esc is
// the way on without one, as its "Skip".
BottomSheet {
    id: sheet
    required property var controller
    persistent: true

    onOpened: sheet.controller.shown()
    onEscapePressed: sheet.controller.skip()

    Connections {
        target: sheet.controller
        function onClosed() { sheet.close() }
    }

    ColumnLayout {
        objectName: "groqProviderPickerSheet"
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingL
        // The whole sheet is one place for assistive technology, named by its title.
        Accessible.role: Accessible.Dialog
        Accessible.name: l10n.t.groqOnboardingTitle
        Layout.rightMargin: AppTheme.spacingL
        spacing: AppTheme.spacingM

        Label {
            objectName: "groqPickerTitle"
            Layout.fillWidth: true
            text: l10n.t.groqOnboardingTitle
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        Label {
            Layout.fillWidth: true
            text: l10n.t.groqOnboardingSubtitle
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        GroqKeyCard {
            capture: sheet.controller.keyCapture
            headerIcon: "auto_awesome"
            savedText: sheet.controller.savedText
            pasteToolTip: sheet.controller.pasteToolTip
            Layout.topMargin: AppTheme.spacingXs
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: own.implicitHeight + 2 * AppTheme.spacingL
            radius: AppTheme.radiusCard
            color: AppTheme.card
            border.width: 1
            border.color: AppTheme.divider
            ColumnLayout {
                id: own
                anchors.fill: parent
                anchors.margins: AppTheme.spacingL
                spacing: AppTheme.spacingS
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.groqOnboardingOwnProviderTitle
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontHeading
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.groqOnboardingOwnProviderDescription
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "groqPickerOpenSettings"
                    Layout.fillWidth: true
                    flat: true
                    text: l10n.t.openSettings
                    onClicked: sheet.controller.openOwnProvider()
                    background: Rectangle {
                        radius: AppTheme.radiusField
                        color: AppTheme.transparent
                        border.width: 1
                        border.color: AppTheme.primary
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: skipColumn.implicitHeight + 2 * AppTheme.spacingL
            radius: AppTheme.radiusCard
            color: AppTheme.alpha(AppTheme.warning, 0.1)
            border.width: 1
            border.color: AppTheme.alpha(AppTheme.warning, 0.5)
            ColumnLayout {
                id: skipColumn
                anchors.fill: parent
                anchors.margins: AppTheme.spacingL
                spacing: AppTheme.spacingS
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.groqOnboardingSkipTitle
                    color: AppTheme.warning
                    font.pixelSize: AppTheme.fontHeading
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.groqOnboardingSkipDescription
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                }
                Button {
                    objectName: "groqPickerSkip"
                    Layout.alignment: Qt.AlignRight
                    flat: true
                    text: l10n.t.onboardingAiSkip
                    onClicked: sheet.controller.skip()
                }
            }
        }
    }
}
