import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One collapsible group of the settings screen: a card whose header (icon, title,
// optional subtitle, arrow) opens and closes it. Only the first value of
// `initiallyExpanded` counts; afterwards the header alone decides.
Rectangle {
    id: section
    property string title
    property string subtitle
    property string iconName
    // Transparent: the default accent on the plain card.
    property color accentColor: AppTheme.transparent
    property bool initiallyExpanded: false
    property bool expanded: false
    default property alias content: body.data

    readonly property bool hasAccent: accentColor.a > 0
    readonly property color iconColor: hasAccent ? accentColor : AppTheme.primary

    Component.onCompleted: expanded = initiallyExpanded

    implicitHeight: column.implicitHeight
    radius: AppTheme.radiusCard
    color: hasAccent ? AppTheme.alpha(accentColor, 0.05) : AppTheme.surface
    border.width: hasAccent ? 1.5 : 1
    border.color: hasAccent ? AppTheme.alpha(accentColor, 0.3) : AppTheme.alpha(AppTheme.primary, 0.1)
    clip: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        ItemDelegate {
            id: header
            objectName: section.objectName.length > 0 ? section.objectName + "_header" : ""
            Layout.fillWidth: true
            implicitHeight: Math.max(56, headerRow.implicitHeight + 2 * AppTheme.spacingM)
            leftPadding: AppTheme.spacingL
            rightPadding: AppTheme.spacingM
            Accessible.role: Accessible.Button
            Accessible.name: section.title
            Accessible.description: section.subtitle
            onClicked: section.expanded = !section.expanded
            background: Rectangle {
                color: header.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.04) : AppTheme.transparent
                radius: AppTheme.radiusCard
                border.width: header.visualFocus ? 2 : 0
                border.color: AppTheme.primary
            }
            contentItem: RowLayout {
                id: headerRow
                spacing: AppTheme.spacingM
                Icon {
                    name: section.iconName
                    color: section.iconColor
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: section.title
                        color: AppTheme.textPrimary
                        font.pixelSize: AppTheme.fontHeading
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: section.subtitle.length > 0
                        text: section.subtitle
                        color: AppTheme.alpha(section.iconColor, 0.8)
                        font.pixelSize: AppTheme.fontCaption
                        wrapMode: Text.Wrap
                    }
                }
                Icon {
                    name: section.expanded ? "expand_less" : "expand_more"
                    color: section.expanded ? section.iconColor : AppTheme.textMuted
                }
            }
        }
        ColumnLayout {
            id: body
            objectName: section.objectName.length > 0 ? section.objectName + "_body" : ""
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingS
            Layout.rightMargin: AppTheme.spacingS
            Layout.bottomMargin: section.expanded ? AppTheme.spacingM : 0
            visible: section.expanded
            spacing: AppTheme.spacingS
        }
    }
}
