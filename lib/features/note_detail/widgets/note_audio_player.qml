import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The recording's player: slider in milliseconds, the two times, skip by ten seconds,
// play or pause, and sharing the recording.
Rectangle {
    id: player
    required property var page
    Layout.fillWidth: true
    radius: AppTheme.radiusCard
    color: AppTheme.card
    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingM

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: AppTheme.spacingM
        Icon { Layout.alignment: Qt.AlignHCenter; name: "graphic_eq"; size: 32; color: AppTheme.alpha(AppTheme.primary, 0.6); Accessible.ignored: true }
        Slider {
            objectName: "note_player_slider"
            Layout.fillWidth: true
            from: 0
            to: player.page.sliderMaximum
            value: player.page.sliderValue
            onMoved: player.page.seek(Math.round(value))
        }
        RowLayout {
            Layout.fillWidth: true
            Label { text: player.page.positionText; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
            Item { Layout.fillWidth: true }
            Label { text: player.page.playerDurationText; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: AppTheme.spacingL
            IconButton { iconName: "replay_10"; toolTip: l10n.t.skipBack10; onClicked: player.page.skip(-10000) }
            Rectangle {
                implicitWidth: 52; implicitHeight: 52; radius: 26
                color: AppTheme.primary
                IconButton {
                    anchors.centerIn: parent
                    objectName: "note_play_button"
                    iconName: player.page.isPlaying ? "pause" : "play_arrow"
                    iconColor: AppTheme.onPrimary
                    toolTip: player.page.isPlaying ? l10n.t.pauseRecording : l10n.t.playRecording
                    onClicked: player.page.togglePlayback()
                }
            }
            IconButton { iconName: "forward_10"; toolTip: l10n.t.skipForward10; onClicked: player.page.skip(10000) }
        }
        Button {
            objectName: "note_share_audio_button"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: l10n.t.share
            ToolTip.visible: hovered
            ToolTip.text: text
            onClicked: player.page.shareAudio()
            contentItem: Row {
                spacing: AppTheme.spacingXs
                Icon { name: "share"; size: 18; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
                Label { text: l10n.t.share; color: AppTheme.primary; anchors.verticalCenter: parent.verticalCenter }
            }
            background: Rectangle {
                radius: AppTheme.radiusField
                color: parent.hovered ? AppTheme.alpha(AppTheme.primary, 0.1) : AppTheme.transparent
                border.width: 1
                border.color: AppTheme.primary
            }
        }
    }
}
