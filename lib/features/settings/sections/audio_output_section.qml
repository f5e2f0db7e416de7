import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The speaker choice, over an AudioOutputSectionController.
ColumnLayout {
    id: section
    required property var output
    Layout.fillWidth: true
    spacing: AppTheme.spacingS

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: l10n.t.audioOutputDevice
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading
            font.bold: true
            wrapMode: Text.Wrap
        }
        IconButton {
            objectName: "audioOutputRefresh"
            iconName: "refresh"
            toolTip: l10n.t.audioInputRefresh
            onClicked: section.output.loadDevices()
        }
    }
    Label {
        Layout.fillWidth: true
        text: l10n.t.audioOutputDeviceDesc
        color: AppTheme.textMuted
        font.pixelSize: AppTheme.fontCaption
        wrapMode: Text.Wrap
    }
    BusyIndicator {
        visible: section.output.loading
        running: visible
        implicitWidth: 28
        implicitHeight: 28
        Accessible.name: l10n.t.audioInputRefresh
    }
    Label {
        objectName: "audioOutputNoDevices"
        visible: !section.output.loading && !section.output.hasDevices
        text: l10n.t.audioOutputNoDevices
        color: AppTheme.textMuted
        font.italic: true
        Accessible.role: Accessible.AlertMessage
    }
    DropDown {
        id: devices
        objectName: "audioOutputDevices"
        visible: !section.output.loading && section.output.hasDevices
        Layout.fillWidth: true
        model: section.output.deviceEntries
        textRole: "label"
        currentIndex: section.output.currentIndex
        Accessible.role: Accessible.Button
        Accessible.name: l10n.t.audioOutputDevice
        Accessible.description: section.output.spokenValue
        entryNamePrefix: "audioOutputDevice_"
        entryIcon: (index) => { const entry = section.output.deviceEntries[index]; return entry ? entry.icon : "" }
        onActivated: (index) => section.output.chooseIndex(index)
    }
}
