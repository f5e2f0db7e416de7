import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Records a new note without leaving this one; the time runs above it while recording.
ColumnLayout {
    id: fab
    required property var page
    spacing: AppTheme.spacingXs

    Rectangle {
        visible: fab.page.isQuickRecording
        Layout.alignment: Qt.AlignHCenter
        radius: height / 2
        color: AppTheme.card
        implicitWidth: pill.implicitWidth + AppTheme.spacingM * 2
        implicitHeight: pill.implicitHeight + AppTheme.spacingXs * 2
        Accessible.role: Accessible.AlertMessage
        Accessible.name: l10n.t.recording
        Accessible.description: fab.page.quickRecordingText
        Row {
            id: pill
            anchors.centerIn: parent
            spacing: AppTheme.spacingXs
            Rectangle { width: 8; height: 8; radius: 4; color: AppTheme.recording; anchors.verticalCenter: parent.verticalCenter }
            Label { text: fab.page.quickRecordingText; color: AppTheme.textPrimary; font.pixelSize: AppTheme.fontCaption }
        }
    }
    RoundButton {
        objectName: "note_quick_record_button"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 46; implicitHeight: 46
        // The style's insets would draw the circle smaller than the button is.
        topInset: 0; bottomInset: 0; leftInset: 0; rightInset: 0
        ToolTip.visible: hovered
        ToolTip.text: fab.page.isQuickRecording ? l10n.t.recording : l10n.t.tapToRecord
        Accessible.name: ToolTip.text
        onClicked: fab.page.toggleQuickRecording()
        contentItem: Icon { name: fab.page.isQuickRecording ? "stop" : "mic"; size: 22; color: AppTheme.onPrimary }
        background: Rectangle { radius: 23; color: fab.page.isQuickRecording ? AppTheme.recording : AppTheme.primary }
    }
}
