import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The Parakeet engine sheet over a ParakeetModelManagerController: installed or not,
// and an install started here with its phase.
BottomSheet {
    id: sheet
    objectName: "parakeetManagerSheet"
    required property var manager

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingL
        Layout.rightMargin: AppTheme.spacingL
        spacing: AppTheme.spacingM

        RowLayout {
            spacing: AppTheme.spacingS
            Icon { name: "memory"; color: AppTheme.primary }
            Label {
                Layout.fillWidth: true
                text: l10n.t.parakeetManageModel
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading
                font.bold: true
                // One line: a wrapping title kept the height of its first, narrow layout
                // beside the close button and stood above the icon and the button.
                elide: Text.ElideRight
            }
            IconButton {
                objectName: "parakeetManagerClose"
                iconName: "close"
                toolTip: l10n.t.done
                onClicked: sheet.close()
            }
        }
        Label {
            text: "Parakeet TDT 0.6B v3"
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBody
            font.bold: true
        }
        Flow {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Repeater {
                model: [l10n.t.parakeetExperimental, l10n.t.parakeetBestForEnglish]
                Rectangle {
                    required property string modelData
                    implicitWidth: badgeText.implicitWidth + 2 * AppTheme.spacingS
                    implicitHeight: badgeText.implicitHeight + AppTheme.spacingXs
                    radius: AppTheme.radiusField
                    color: AppTheme.alpha(AppTheme.primary, 0.15)
                    Label {
                        id: badgeText
                        anchors.centerIn: parent
                        text: parent.modelData
                        color: AppTheme.primary
                        font.pixelSize: AppTheme.fontCaption
                    }
                }
            }
        }
        Label {
            Layout.fillWidth: true
            text: l10n.t.parakeetWindowsNotice
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        RowLayout {
            visible: sheet.manager.installed || sheet.manager.installableHere
            spacing: AppTheme.spacingS
            Icon {
                name: sheet.manager.installed ? "check_circle" : "download"
                color: sheet.manager.installed ? AppTheme.success : AppTheme.warning
                size: AppTheme.iconSizeDense
            }
            Label {
                objectName: "parakeetStatus"
                Layout.fillWidth: true
                text: sheet.manager.installed ? l10n.t.parakeetReady : l10n.t.parakeetNotInstalled
                color: sheet.manager.installed ? AppTheme.textPrimary : AppTheme.warning
                wrapMode: Text.Wrap
            }
        }
        ProgressBar {
            objectName: "parakeetProgress"
            visible: sheet.manager.installing
            Layout.fillWidth: true
            indeterminate: sheet.manager.progressValue < 0
            value: Math.max(0, sheet.manager.progressValue)
        }
        Label {
            visible: sheet.manager.installing
            Layout.fillWidth: true
            text: sheet.manager.phaseText
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "parakeetError"
            visible: text.length > 0
            Layout.fillWidth: true
            text: sheet.manager.errorText
            color: AppTheme.error
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
        }
        // A system the engine does not run on says why, and offers no install.
        RowLayout {
            visible: sheet.manager.unavailableText.length > 0
            spacing: AppTheme.spacingS
            Icon { name: "block"; color: AppTheme.warning; size: AppTheme.iconSizeDense }
            Label {
                objectName: "parakeetUnavailable"
                Layout.fillWidth: true
                text: sheet.manager.unavailableText
                color: AppTheme.warning
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
        }
        Button {
            objectName: "parakeetInstall"
            visible: sheet.manager.installed || sheet.manager.installableHere
            Layout.fillWidth: true
            icon.source: ""
            text: sheet.manager.buttonText
            enabled: sheet.manager.buttonEnabled
            highlighted: true
            onClicked: sheet.manager.install()
        }
    }
}
