import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// What a list shows when it has nothing: a large faint icon, a heading and a line of
// text; children (tips, a button) follow below, centred, at most 480 wide.
Item {
    id: state
    property string iconName: "inbox"
    property color iconColor: AppTheme.alpha(AppTheme.textPrimary, 0.3)
    property string title
    property string text
    default property alias extra: extraColumn.data

    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingXl

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 2 * AppTheme.spacingXl)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(480, parent.width - 2 * AppTheme.spacingL)
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(AppTheme.spacingXl, (parent.height - implicitHeight) / 2)
            spacing: AppTheme.spacingS

            Icon {
                objectName: "emptyStateIcon"
                Layout.alignment: Qt.AlignHCenter
                name: state.iconName
                size: 64
                color: state.iconColor
            }
            Label {
                Layout.fillWidth: true
                visible: state.title.length > 0
                text: state.title
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                visible: state.text.length > 0
                text: state.text
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontBody
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ColumnLayout {
                id: extraColumn
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingL
                spacing: AppTheme.spacingM
            }
        }
    }
}
