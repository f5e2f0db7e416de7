import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The microphone choice and its live level test, over an AudioInputSectionController.
ColumnLayout {
    id: section
    required property var input
    Layout.fillWidth: true
    spacing: AppTheme.spacingS

    readonly property color statusColor: input.status === "weak" ? AppTheme.warning
                                       : input.status === "tooStrong" ? AppTheme.error : AppTheme.success

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: l10n.t.audioInputDevice
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading
            font.bold: true
            wrapMode: Text.Wrap
        }
        IconButton {
            objectName: "audioInputRefresh"
            iconName: "refresh"
            toolTip: l10n.t.audioInputRefresh
            enabled: !section.input.busy
            onClicked: section.input.loadDevices()
        }
    }
    Label {
        Layout.fillWidth: true
        text: l10n.t.audioInputDeviceDesc
        color: AppTheme.textMuted
        font.pixelSize: AppTheme.fontCaption
        wrapMode: Text.Wrap
    }
    BusyIndicator {
        visible: section.input.loading
        running: visible
        implicitWidth: 28
        implicitHeight: 28
        Accessible.name: l10n.t.audioInputRefresh
    }
    Label {
        objectName: "audioInputNoDevices"
        visible: !section.input.loading && !section.input.hasDevices
        text: l10n.t.audioInputNoDevices
        color: AppTheme.textMuted
        font.italic: true
        Accessible.role: Accessible.AlertMessage
    }
    DropDown {
        id: devices
        objectName: "audioInputDevices"
        visible: !section.input.loading && section.input.hasDevices
        Layout.fillWidth: true
        model: section.input.deviceEntries
        textRole: "label"
        currentIndex: section.input.currentIndex
        enabled: !section.input.busy
        Accessible.role: Accessible.Button
        Accessible.name: l10n.t.audioInputDevice
        Accessible.description: section.input.spokenValue
        entryNamePrefix: "audioInputDevice_"
        entryIcon: (index) => index === 0 ? "settings" : "mic"
        onActivated: (index) => section.input.chooseIndex(index)
    }

    Rectangle {
        objectName: "audioLevelTest"
        visible: !section.input.loading && section.input.hasDevices
        Layout.fillWidth: true
        implicitHeight: test.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: AppTheme.field
        border.color: AppTheme.divider
        RowLayout {
            id: test
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            spacing: AppTheme.spacingM
            ColumnLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXs
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.microphoneLevelTest
                    color: AppTheme.textPrimary
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.microphoneLevelTestDesc
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
                ColumnLayout {
                    objectName: "microphone-level-semantics"
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingXs
                    Accessible.role: Accessible.Grouping
                    Accessible.name: l10n.t.microphoneLevelSignal
                    Accessible.description: section.input.testing ? section.input.statusText : "— dB"
                    RowLayout {
                        visible: section.input.testing
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingS
                        Rectangle { implicitWidth: 8; implicitHeight: 8; radius: 4; color: section.statusColor }
                        Label {
                            objectName: "microphone-level-status"
                            Layout.fillWidth: true
                            text: section.input.statusText
                            color: section.statusColor
                            font.pixelSize: AppTheme.fontCaption
                            elide: Text.ElideRight
                        }
                        Label {
                            objectName: "microphone-level-figures"
                            text: section.input.levelFigures
                            color: AppTheme.textSecondary
                            font.pixelSize: AppTheme.fontCaption
                        }
                    }
                    Rectangle {
                        objectName: "microphone-level-meter"
                        Layout.fillWidth: true
                        implicitHeight: 8
                        radius: 4
                        color: AppTheme.alpha(AppTheme.textPrimary, 0.08)
                        Rectangle {
                            width: parent.width * section.input.level
                            height: parent.height
                            radius: 4
                            color: section.statusColor
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Label { text: l10n.t.microphoneLevelStatusWeak; color: AppTheme.textMuted; font.pixelSize: 11 }
                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: l10n.t.microphoneLevelStatusGood
                            color: AppTheme.textMuted
                            font.pixelSize: 11
                        }
                        Label { text: l10n.t.microphoneLevelStatusTooStrong; color: AppTheme.textMuted; font.pixelSize: 11 }
                    }
                }
                Label {
                    objectName: "microphone-level-error"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: section.input.errorText
                    color: AppTheme.warning
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                }
            }
            BusyIndicator {
                visible: section.input.starting || section.input.stopping
                running: visible
                implicitWidth: 32
                implicitHeight: 32
                Accessible.name: section.input.starting ? l10n.t.microphoneLevelStart : l10n.t.microphoneLevelStop
            }
            IconButton {
                objectName: "microphoneLevelButton"
                visible: !section.input.starting && !section.input.stopping
                iconName: section.input.testing ? "stop" : "equalizer"
                iconColor: section.input.testing ? AppTheme.error : AppTheme.primary
                toolTip: section.input.testing ? l10n.t.microphoneLevelStop : l10n.t.microphoneLevelStart
                onClicked: section.input.testing ? section.input.stopTest() : section.input.startTest()
            }
        }
    }
}
