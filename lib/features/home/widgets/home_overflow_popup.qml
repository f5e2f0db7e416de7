import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The home screen's "more" menu, below the button it opens from; the entries and what
// they run come from the view model (HomeOverflowMenu in C++).
Menu {
    id: popup
    objectName: "homeOverflowPopup"
    property var menu      // HomeOverflowMenu
    property Item opener   // the button it opens from
    // A popup does not inherit the page's theme.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.surface
    y: opener.height
    x: opener.width - width
    width: Math.min(380, Math.max(260, entries.maxWidth))
    topPadding: AppTheme.spacingXs
    bottomPadding: AppTheme.spacingXs
    // The keys (Esc for back) go on to the page again, not to the closed menu; an entry that
    // opened a dialog has given them to the dialog, which keeps them.
    onClosed: {
        const window = opener.Window.window
        const focused = window ? window.activeFocusItem : null
        if (!focused || focused === window.contentItem || popup.contentItem.parent === focused
                || isInside(focused)) opener.forceActiveFocus()
    }
    function isInside(item) {
        for (let i = item; i; i = i.parent) if (i === popup.contentItem) return true
        return false
    }

    Repeater {
        id: entries
        property real maxWidth: 0
        model: popup.menu ? popup.menu.entries : []
        delegate: MenuItem {
            id: item
            required property var modelData
            readonly property bool divider: modelData.value === ""
            objectName: divider ? "" : "homeMenu_" + modelData.value
            enabled: !divider
            height: divider ? 9 : 48
            Accessible.role: Accessible.Button
            Accessible.name: modelData.text
            Accessible.checkable: modelData.hasSwitch
            Accessible.checked: modelData.switchOn
            background: Rectangle {
                color: item.highlighted && !item.divider ? AppTheme.alpha(AppTheme.textPrimary, 0.08) : AppTheme.transparent
                Rectangle {
                    visible: item.divider
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: AppTheme.divider
                }
            }
            contentItem: RowLayout {
                visible: !item.divider
                spacing: AppTheme.spacingM
                Icon {
                    name: item.modelData.icon
                    size: AppTheme.iconSizeDense
                    color: item.modelData.highlighted ? AppTheme.primary : AppTheme.textSecondary
                }
                Label {
                    id: label
                    Layout.fillWidth: true
                    text: item.modelData.text
                    color: item.modelData.highlighted ? AppTheme.primary : AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    elide: Text.ElideRight
                    // Icon, gaps, the switch and the padding beside the text.
                    Component.onCompleted: entries.maxWidth = Math.max(entries.maxWidth, implicitWidth + 150)
                }
                Switch {
                    visible: item.modelData.hasSwitch
                    checked: item.modelData.switchOn
                    enabled: false
                    Layout.preferredHeight: 32
                }
            }
            onTriggered: {
                const value = modelData.value
                popup.close()
                if (popup.menu) popup.menu.choose(value)
            }
        }
    }
}
