import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// A drop-down list in the application's colours, used for every choice among a few
// entries. The style's own box and list carry a shadow effect that the software renderer
// paints as a blank white box, and its list sits on the window's overlay, where it does
// not take the page's theme; both are drawn here from AppTheme. The box is as wide as its
// widest entry, so no entry is cut off when chosen. The list opens below the window's own
// title bar and scrolls inside when the window has no room for all its entries.
// Each entry is named `entryNamePrefix` + its index; `entryIcon`, when given, names each
// entry's leading icon (a function of the index answering a Material icon name).
ComboBox {
    id: box
    property string entryNamePrefix: objectName.length > 0 ? objectName + "_" : ""
    property var entryIcon: null

    // The widest entry's text in the box's font.
    readonly property real widestTextWidth: {
        // Read so that a new list of the same length (another language) is measured again.
        const entries = box.model
        const size = metrics.font.pixelSize
        let widest = 0
        for (let i = 0; i < count; ++i)
            widest = Math.max(widest, metrics.advanceWidth(textAt(i)))
        return Math.ceil(widest)
    }
    // Pixels kept free above the list (the window's title bar) and below it.
    property int listTopMargin: AppTheme.titleBarHeight + AppTheme.spacingS
    property int listBottomMargin: AppTheme.spacingS

    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.foreground: AppTheme.textPrimary
    font.pixelSize: AppTheme.fontBody
    implicitHeight: 40
    leftPadding: AppTheme.spacingM
    rightPadding: AppTheme.spacingS + AppTheme.iconSizeDense + AppTheme.spacingS
    topInset: 0
    bottomInset: 0
    hoverEnabled: true

    FontMetrics { id: metrics; font: box.font }

    background: Rectangle {
        implicitWidth: 120
        radius: AppTheme.radiusField
        color: box.pressed || box.popup.visible ? AppTheme.alpha(AppTheme.primary, 0.12)
             : box.hovered ? Qt.lighter(AppTheme.field, 1.15) : AppTheme.field
        border.width: box.visualFocus ? 2 : 1
        border.color: box.visualFocus || box.popup.visible ? AppTheme.primary : AppTheme.divider
    }

    // As wide as the widest entry; `truncated` tells whether the chosen one is cut short.
    contentItem: Item {
        readonly property alias text: shown.text
        readonly property alias truncated: shown.truncated
        implicitWidth: box.widestTextWidth
        implicitHeight: shown.implicitHeight
        Label {
            id: shown
            objectName: box.objectName.length > 0 ? box.objectName + "Text" : ""
            anchors.fill: parent
            text: box.displayText
            color: box.enabled ? AppTheme.textPrimary : AppTheme.textMuted
            font: box.font
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }

    indicator: Icon {
        x: box.width - width - AppTheme.spacingS
        y: (box.height - height) / 2
        name: box.popup.visible ? "expand_less" : "expand_more"
        size: AppTheme.iconSizeDense
        color: box.enabled ? AppTheme.textSecondary : AppTheme.textMuted
    }

    delegate: ItemDelegate {
        id: entry
        required property int index
        readonly property bool current: box.currentIndex === index
        objectName: box.entryNamePrefix.length > 0 ? box.entryNamePrefix + index : ""
        width: ListView.view ? ListView.view.width : box.width
        implicitHeight: 40
        leftPadding: AppTheme.spacingM
        rightPadding: AppTheme.spacingM
        text: box.textAt(index)
        font: box.font
        highlighted: box.highlightedIndex === index
        hoverEnabled: box.hoverEnabled
        Accessible.role: Accessible.ListItem
        Accessible.name: text
        Accessible.selected: current

        background: Rectangle {
            color: entry.highlighted || entry.down ? AppTheme.alpha(AppTheme.primary, 0.18)
                 : entry.current ? AppTheme.alpha(AppTheme.primary, 0.08) : AppTheme.transparent
        }
        contentItem: RowLayout {
            spacing: AppTheme.spacingS
            Icon {
                visible: box.entryIcon !== null
                name: box.entryIcon ? box.entryIcon(entry.index) : ""
                size: AppTheme.iconSizeDense
                color: entry.current ? AppTheme.primary : AppTheme.textSecondary
            }
            Label {
                Layout.fillWidth: true
                text: entry.text
                font: entry.font
                color: entry.current ? AppTheme.primary : AppTheme.textPrimary
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
            Icon {
                visible: entry.current
                name: "check"
                size: AppTheme.iconSizeDense
                color: AppTheme.primary
            }
        }
    }

    popup: Popup {
        objectName: box.objectName.length > 0 ? box.objectName + "List" : ""
        y: box.height + AppTheme.spacingXs
        width: Math.max(box.width, Math.min(box.widestTextWidth + 2 * AppTheme.spacingM
                                            + (box.entryIcon ? 2 : 1) * (AppTheme.iconSizeDense + AppTheme.spacingS),
                                            box.Window.width - 2 * AppTheme.spacingS))
        topMargin: box.listTopMargin
        bottomMargin: box.listBottomMargin
        leftMargin: AppTheme.spacingS
        rightMargin: AppTheme.spacingS
        // Never longer than the room between the title bar and the window's bottom edge.
        height: Math.min(contentItem.implicitHeight + topPadding + bottomPadding,
                         Math.max(0, box.Window.height - topMargin - bottomMargin))
        padding: 0
        topPadding: AppTheme.spacingXs
        bottomPadding: AppTheme.spacingXs
        Material.theme: Material.Dark
        Material.accent: AppTheme.primary

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: box.delegateModel
            currentIndex: box.highlightedIndex
            highlightMoveDuration: 0
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }
        }
        background: Rectangle {
            color: AppTheme.sheet
            radius: AppTheme.radiusField
            border.width: 1
            border.color: AppTheme.alpha(AppTheme.primary, 0.3)
        }
    }
}
