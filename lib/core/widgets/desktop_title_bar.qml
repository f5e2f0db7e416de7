import QtQuick
import QtQuick.Controls
import Quillora

// The window's own title bar: drag by the name, double-click to maximise, and the three
// window buttons. `controller` is a DesktopTitleBarController.
Rectangle {
    id: bar
    objectName: "desktopTitleBar"
    required property var controller
    height: controller.barHeight
    color: AppTheme.surface

    MouseArea {
        objectName: "desktopTitleBarDragArea"
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // The system move starts only once the pointer has moved: handed over at the press, the
        // window manager takes the pointer and the second click of a double click never arrives.
        property point pressedAt
        property bool moving: false
        onPressed: mouse => { pressedAt = Qt.point(mouse.x, mouse.y); moving = false }
        onPositionChanged: mouse => {
            if (!pressed || moving) return
            if (Math.abs(mouse.x - pressedAt.x) < Qt.styleHints.startDragDistance
                    && Math.abs(mouse.y - pressedAt.y) < Qt.styleHints.startDragDistance) return
            moving = true
            bar.controller.startMove()
        }
        onDoubleClicked: bar.controller.toggleMaximize()

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: bar.controller.title
            color: AppTheme.textPrimary
            font.pixelSize: 13
        }
    }

    component TitleBarButton: Rectangle {
        id: button
        property string toolTipText
        property color hoverColor: AppTheme.alpha(AppTheme.textPrimary, 0.12)
        property bool ownHover: false
        property string glyph
        signal activated()
        width: bar.controller.buttonWidth
        height: bar.height
        color: area.containsMouse ? hoverColor : AppTheme.transparent
        Accessible.role: Accessible.Button
        Accessible.name: toolTipText

        Text {
            anchors.centerIn: parent
            text: button.glyph
            font.pixelSize: 16
            color: area.containsMouse && button.ownHover ? AppTheme.textPrimary : AppTheme.textSecondary
        }
        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            onClicked: button.activated()
        }
        // Shown once the pointer moved onto the button, gone after a press: the close
        // button pressed to the tray kept its tip when the window came back under a
        // resting pointer.
        ToolTipHover { id: hover; target: area }
        ToolTip.visible: hover.shown
        ToolTip.text: toolTipText
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        TitleBarButton {
            objectName: "titleBarMinimize"
            glyph: "\u2212"
            toolTipText: bar.controller.minimizeToolTip
            onActivated: bar.controller.minimize()
        }
        TitleBarButton {
            objectName: "titleBarMaximize"
            glyph: bar.controller.isMaximized ? "\u2750" : "\u25A1"
            toolTipText: bar.controller.maximizeToolTip
            onActivated: bar.controller.toggleMaximize()
        }
        TitleBarButton {
            objectName: "titleBarClose"
            glyph: "\u2715"
            toolTipText: bar.controller.closeToolTip
            hoverColor: bar.controller.closeHoverColor
            ownHover: true
            onActivated: bar.controller.close()
        }
    }
}
