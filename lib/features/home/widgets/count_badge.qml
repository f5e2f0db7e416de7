import QtQuick
import QtQuick.Controls
import Quillora

// A small count at a button's upper right; hidden at 0.
Rectangle {
    id: badge
    property int count: 0
    visible: count > 0
    anchors.right: parent.right
    anchors.top: parent.top
    anchors.margins: 2
    width: Math.max(16, badgeText.implicitWidth + 8)
    height: 16
    radius: 8
    color: AppTheme.primary
    Label {
        id: badgeText
        anchors.centerIn: parent
        text: badge.count > 99 ? "99+" : String(badge.count)
        color: AppTheme.onPrimary
        font.pixelSize: 10
        font.weight: Font.Bold
    }
}
