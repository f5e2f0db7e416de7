import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// A modal panel rising from the bottom of the window, at most 640 wide and 90 % of the
// window high, with rounded top corners and an optional title; children form its
// content (a long content scrolls), `fixedContent` stays above it. Esc or a click
// outside closes it unless `persistent` (a persistent sheet hears Esc as
// `escapePressed`, for its own way out); the typing goes to its first field (or
// `initialFocus`) as it opens, and Tab moves it on. A sheet given a `heightFraction` takes that
// share of the window's height and its handle drags it between the two limits.
Popup {
    id: sheet
    property string title
    property bool persistent: false
    property real heightFraction: -1
    property real minHeightFraction: 0.3
    property real maxHeightFraction: 0.95
    property Item initialFocus: null
    default property alias content: body.data
    property alias fixedContent: fixed.data
    readonly property bool resizable: heightFraction >= 0
    property real _openFraction: -1
    // Each opening starts afresh: at its opening height and at the top of its content, also
    // when the same sheet is opened again (a kept sheet would still be scrolled to where
    // its last opening left it, its first rows out of sight).
    onAboutToShow: {
        if (resizable) { if (_openFraction < 0) _openFraction = heightFraction; heightFraction = _openFraction }
        scroller.cancelFlick()
        scroller.contentY = scroller.originY
    }

    parent: Overlay.overlay
    // A popup in the overlay does not inherit the page's theme.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.sheet
    modal: true
    closePolicy: persistent ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    width: parent ? Math.min(640, parent.width) : 640
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    // Clear of the window's title bar, which lies above every popup.
    height: !parent ? 0 : Math.min(parent.height - AppTheme.titleBarHeight,
                                   resizable ? parent.height * heightFraction
                                             : Math.min(column.implicitHeight + topPadding + bottomPadding, parent.height * 0.9))
    padding: 0
    topPadding: AppTheme.spacingS
    bottomPadding: AppTheme.spacingL

    Overlay.modal: Rectangle { color: AppTheme.scrim }
    signal escapePressed()
    PopupKeyboard { popup: sheet; initialFocus: sheet.initialFocus; onEscapePressed: sheet.escapePressed() }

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

    contentItem: ColumnLayout {
        id: column
        spacing: 0
        // The drag handle every sheet carries, as a hint of what it is.
        Item {
            Layout.fillWidth: true
            Layout.bottomMargin: AppTheme.spacingS
            implicitHeight: sheet.resizable ? 16 : 4
            Rectangle {
                anchors.centerIn: parent
                width: 40
                height: 4
                radius: 2
                color: AppTheme.alpha(AppTheme.textPrimary, 0.24)
            }
            MouseArea {
                objectName: "bottomSheetHandle"
                anchors.fill: parent
                enabled: sheet.resizable
                cursorShape: enabled ? Qt.SizeVerCursor : Qt.ArrowCursor
                property real startY
                property real startFraction
                onPressed: mouse => { startY = mapToItem(null, mouse.x, mouse.y).y; startFraction = sheet.heightFraction }
                onPositionChanged: mouse => {
                    const moved = mapToItem(null, mouse.x, mouse.y).y - startY
                    const fraction = startFraction - moved / sheet.parent.height
                    sheet.heightFraction = Math.max(sheet.minHeightFraction, Math.min(sheet.maxHeightFraction, fraction))
                }
            }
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
            id: fixed
            Layout.fillWidth: true
            spacing: 0
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: body.implicitHeight
            clip: true
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            // Shown at rest while the content is taller than the sheet: a card cut at the
            // sheet's foot is then seen to go on below.
            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                objectName: "bottomSheetScrollBar"
                policy: scroller.contentHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            // A content taller than the sheet gives up the scroll bar's strip, so the bar
            // never lies over a field.
            ColumnLayout {
                id: body
                objectName: "bottomSheetBody"
                width: scroller.width - (scroller.contentHeight > scroller.height ? scrollBar.width : 0)
                spacing: 0
            }
        }
    }
}
