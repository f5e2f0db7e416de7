import QtQuick
import QtQuick.Controls
import Quillora

// The small record button shown over the expanded list.
AbstractButton {
    id: button
    objectName: "miniRecordButton"
    property bool recording: false
    implicitWidth: 46
    implicitHeight: 46
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: recording ? l10n.t.recording : l10n.t.tapToRecord
    ToolTip.visible: hovered
    ToolTip.text: Accessible.name
    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.margins: -2
            radius: width / 2
            color: AppTheme.alpha(AppTheme.scrim, 0.35)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: button.recording ? AppTheme.recording : AppTheme.primary
        }
    }
    contentItem: Icon { name: button.recording ? "stop" : "mic"; size: 22; color: AppTheme.textPrimary }
}
