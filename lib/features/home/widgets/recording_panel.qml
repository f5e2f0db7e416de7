import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The recording area under the list: the record button, the time or the invitation,
// the desktop hotkey hint at rest, and the live transcript of a streamed dictation.
Item {
    id: panel
    objectName: "recordingPanel"
    property bool recording: false
    property real pulse: 1.0
    property string timeText
    property bool liveActive: false
    property string liveText
    property bool landscape: false
    signal tapped()

    implicitHeight: column.implicitHeight
    readonly property real fit: Math.min(1, height > 0 ? height / column.implicitHeight : 1,
                                         width > 0 ? width / Math.max(1, column.implicitWidth) : 1)

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(panel.width, 420)
        scale: panel.fit
        spacing: 0

        RecordButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            size: panel.landscape ? 80 : 160
            recording: panel.recording
            pulse: panel.pulse
            onClicked: panel.tapped()
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: panel.landscape ? 6 : 12
            spacing: 2
            Accessible.role: Accessible.StaticText
            Accessible.name: panel.recording ? l10n.t.recording : l10n.t.tapToRecord
            Accessible.description: panel.recording ? panel.timeText : ""
            Label {
                objectName: "recordingTime"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: panel.recording ? panel.timeText : l10n.t.tapToRecord
                color: panel.recording ? AppTheme.recording : AppTheme.textPrimary
                font.pixelSize: panel.landscape ? 18 : 24
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                visible: panel.recording && !panel.landscape
                text: l10n.t.recording
                color: AppTheme.textMuted
                font.pixelSize: 14
            }
            Label {
                Layout.fillWidth: true
                visible: !panel.recording
                text: l10n.t.recordDesktopHotkeyHint
                color: AppTheme.textMuted
                font.pixelSize: 13
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
        Rectangle {
            objectName: "liveTranscript"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            Layout.preferredWidth: Math.min(panel.landscape ? 280 : 380, panel.width)
            visible: panel.recording && panel.liveActive
            implicitHeight: live.implicitHeight + 2 * AppTheme.spacingM
            radius: AppTheme.radiusCard
            color: AppTheme.alpha(AppTheme.primary, 0.08)
            border.color: AppTheme.alpha(AppTheme.primary, 0.3)
            Accessible.role: Accessible.StaticText
            Accessible.name: l10n.t.realtimeTranscriptionLive
            Accessible.description: panel.liveText
            ColumnLayout {
                id: live
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.margins: AppTheme.spacingM
                spacing: AppTheme.spacingXs
                Label { text: l10n.t.realtimeTranscriptionLive; color: AppTheme.primary; font.pixelSize: AppTheme.fontCaption; font.weight: Font.DemiBold }
                Label {
                    Layout.fillWidth: true
                    visible: panel.liveText.length > 0
                    text: panel.liveText
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                    maximumLineCount: panel.landscape ? 4 : 6
                    elide: Text.ElideRight
                }
            }
        }
    }
}
