import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// A modal panel rising from the bottom of the window, at most 640 wide and 90 % of the
// window high, with rounded top corners and an optional title; children form its
// content (a long content scrolls). Esc or a click outside closes it unless `persistent`.
Popup {
    id: sheet
    property string title
    property bool persistent: false
    default property alias content: body.data

    parent: Overlay.overlay
    // A popup in the overlay does not inherit the page's theme.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.sheet
    modal: true
    focus: true
    closePolicy: persistent ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: parent ? Math.min(640, parent.width) : 640
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    height: parent ? Math.min(column.implicitHeight + topPadding + bottomPadding, parent.height * 0.9) : 0
    padding: 0
    topPadding: AppTheme.spacingS
    bottomPadding: AppTheme.spacingL

    Overlay.modal: Rectangle { color: AppTheme.scrim }

    enter: Transition { NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: -AppTheme.radiusSheet
            radius: AppTheme.radiusSheet
            color: AppTheme.sheet
            border.width: 1
            border.color: AppTheme.divider
        }
    }

    contentItem: Flickable {
        clip: true
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0
            // The drag handle every sheet carries, as a hint of what it is.
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: AppTheme.spacingS
                implicitWidth: 40
                implicitHeight: 4
                radius: 2
                color: AppTheme.alpha(AppTheme.textPrimary, 0.24)
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spacingXl
                Layout.rightMargin: AppTheme.spacingXl
                Layout.bottomMargin: AppTheme.spacingS
                visible: sheet.title.length > 0
                text: sheet.title
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: 0
            }
        }
    }
}
