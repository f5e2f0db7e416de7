import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The Whisper model sheet over a WhisperModelManagerController: the seven models with
// their file state, downloads with progress, and the choice the engine uses.
BottomSheet {
    id: sheet
    objectName: "whisperManagerSheet"
    required property var manager
    // While a download runs from here the sheet stays (its close button waits too).
    persistent: manager.anyDownloading

    Connections {
        target: sheet.manager
        function onCloseRequested() { sheet.close() }
    }

    BusyIndicator {
        visible: sheet.manager.loading
        Layout.alignment: Qt.AlignHCenter
        Layout.preferredHeight: 260
        running: visible
    }

    ColumnLayout {
        visible: !sheet.manager.loading
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingL
        Layout.rightMargin: AppTheme.spacingL
        spacing: AppTheme.spacingS

        RowLayout {
            spacing: AppTheme.spacingS
            Icon { name: "memory"; color: AppTheme.primary }
            Label {
                Layout.fillWidth: true
                text: l10n.t.whisperManagerTitle
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.fillWidth: true
            text: l10n.t.whisperManagerIntro
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }

        ListView {
            id: rows
            objectName: "whisperManagerRows"
            Layout.fillWidth: true
            implicitHeight: contentHeight
            interactive: false
            reuseItems: true
            model: sheet.manager
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string modelName
                required property string title
                required property string sizeText
                required property string lineText
                required property bool selected
                required property bool downloaded
                required property bool downloading
                required property real progress
                required property string progressText
                objectName: "whisperModelRow_" + modelName
                width: rows.width
                Accessible.role: Accessible.RadioButton
                Accessible.name: title
                Accessible.checked: selected
                onClicked: sheet.manager.select(modelName)
                contentItem: ColumnLayout {
                    spacing: AppTheme.spacingXs
                    RowLayout {
                        spacing: AppTheme.spacingM
                        Icon {
                            name: row.selected ? "check_circle" : "radio_button_unchecked"
                            color: row.selected ? AppTheme.primary : AppTheme.textMuted
                            size: AppTheme.iconSizeDense
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: row.title
                                color: AppTheme.textPrimary
                                font.bold: row.selected
                                elide: Text.ElideRight
                            }
                            RowLayout {
                                spacing: AppTheme.spacingS
                                Rectangle {
                                    readonly property color tone: row.downloaded ? AppTheme.success : AppTheme.warning
                                    Layout.alignment: Qt.AlignTop
                                    implicitWidth: badge.implicitWidth + 2 * AppTheme.spacingS
                                    implicitHeight: badge.implicitHeight + AppTheme.spacingXs
                                    radius: AppTheme.radiusField
                                    color: AppTheme.alpha(tone, 0.15)
                                    RowLayout {
                                        id: badge
                                        anchors.centerIn: parent
                                        spacing: 2
                                        Icon { name: row.downloaded ? "check" : "cloud_download"; size: 14; color: parent.parent.tone }
                                        Label {
                                            objectName: "whisperModelBadge_" + row.modelName
                                            text: row.downloaded ? l10n.t.whisperManagerDownloaded : l10n.t.whisperManagerNeedsDownload
                                            color: parent.parent.tone
                                            font.pixelSize: AppTheme.fontCaption
                                        }
                                    }
                                }
                                // Wrapped, not elided: the longer models' lines are what tells them apart.
                                Label {
                                    Layout.fillWidth: true
                                    text: row.sizeText + " • " + row.lineText
                                    color: AppTheme.textMuted
                                    font.pixelSize: AppTheme.fontCaption
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                        BusyIndicator {
                            visible: row.downloading
                            running: visible
                            implicitWidth: 28
                            implicitHeight: 28
                        }
                        IconButton {
                            objectName: "whisperModelAction_" + row.modelName
                            visible: !row.downloading
                            iconName: row.downloaded ? "delete" : "download"
                            iconColor: row.downloaded ? AppTheme.error : AppTheme.primary
                            toolTip: row.downloaded ? l10n.t.delete : l10n.t.download
                            onClicked: row.downloaded ? sheet.manager.remove(row.modelName) : sheet.manager.download(row.modelName)
                        }
                    }
                    ProgressBar {
                        objectName: "whisperModelProgress_" + row.modelName
                        visible: row.downloading
                        Layout.fillWidth: true
                        Layout.leftMargin: AppTheme.iconSizeDense + AppTheme.spacingM
                        implicitHeight: 6
                        indeterminate: row.progress < 0
                        value: row.progress < 0 ? 0 : row.progress
                    }
                    Label {
                        objectName: "whisperModelProgressText_" + row.modelName
                        visible: row.downloading
                        Layout.leftMargin: AppTheme.iconSizeDense + AppTheme.spacingM
                        text: row.progressText
                        color: AppTheme.textSecondary
                        font.pixelSize: AppTheme.fontCaption
                    }
                }
            }
        }

        Rectangle {
            visible: sheet.manager.anyDownloading
            Layout.fillWidth: true
            implicitHeight: banner.implicitHeight + 2 * AppTheme.spacingS
            radius: AppTheme.radiusField
            color: AppTheme.alpha(AppTheme.primary, 0.12)
            RowLayout {
                id: banner
                anchors.fill: parent
                anchors.margins: AppTheme.spacingS
                spacing: AppTheme.spacingS
                BusyIndicator { running: parent.visible; implicitWidth: 24; implicitHeight: 24 }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.whisperManagerDownloadRunning
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
        }

        RowLayout {
            objectName: "whisperManagerError"
            visible: sheet.manager.errorText.length > 0
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Icon { name: "error_outline"; size: AppTheme.iconSizeDense; color: AppTheme.error }
            Label {
                objectName: "whisperManagerErrorText"
                Layout.fillWidth: true
                text: sheet.manager.errorText
                color: AppTheme.error
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingS
            spacing: AppTheme.spacingS
            Button {
                objectName: "whisperManagerClose"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: sheet.manager.closeText
                enabled: !sheet.manager.anyDownloading
                flat: true
                onClicked: sheet.close()
            }
            Button {
                objectName: "whisperManagerMain"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: sheet.manager.mainText
                enabled: sheet.manager.mainEnabled
                highlighted: true
                onClicked: sheet.manager.pressMain()
            }
        }
    }
}
