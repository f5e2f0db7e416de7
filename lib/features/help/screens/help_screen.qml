import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The help page: the way into the assistant, four sections of fixed entries that open
// on demand, and the version of the application.
Page {
    id: page
    objectName: "helpScreen"
    property var navigator
    property var routeArgs
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    property var content

    background: Rectangle { color: AppTheme.screenBackground }
    header: PageHeader {
        title: l10n.t.helpTitle
        showBack: true
        onBackClicked: if (page.navigator) page.navigator.back()
    }

    Flickable {
        id: scroll
        objectName: "helpScroll"
        anchors.fill: parent
        contentHeight: column.implicitHeight + 2 * AppTheme.spacingL
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: AppTheme.spacingL
            y: AppTheme.spacingL
            width: scroll.width - 2 * AppTheme.spacingL
            spacing: AppTheme.spacingM

            ItemDelegate {
                id: askCard
                objectName: "helpAskAiCard"
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: l10n.t.helpAskAiTitle
                padding: AppTheme.spacingL
                background: Rectangle {
                    radius: AppTheme.radiusCard
                    color: askCard.hovered ? AppTheme.alpha(AppTheme.primary, 0.18) : AppTheme.alpha(AppTheme.primary, 0.12)
                    border.color: AppTheme.alpha(AppTheme.primary, 0.4)
                    border.width: askCard.visualFocus ? 2 : 1
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingM
                    Icon { name: "auto_awesome"; color: AppTheme.primary; size: 28 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: l10n.t.helpAskAiTitle
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontHeading
                            font.weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: l10n.t.helpAskAiDesc
                            color: AppTheme.textSecondary
                            font.pixelSize: AppTheme.fontCaption
                            wrapMode: Text.Wrap
                        }
                    }
                    Icon { name: "chevron_right"; color: AppTheme.textMuted }
                }
                onClicked: if (page.navigator) page.navigator.push("helpAssistant", {})
            }

            Repeater {
                model: page.content ? page.content.sections : []
                delegate: Rectangle {
                    id: sectionCard
                    required property var modelData
                    required property int index
                    property bool expanded: false
                    objectName: "helpSection_" + modelData.titleKey
                    Layout.fillWidth: true
                    implicitHeight: sectionColumn.implicitHeight
                    radius: AppTheme.radiusCard
                    color: AppTheme.card

                    ColumnLayout {
                        id: sectionColumn
                        width: parent.width
                        spacing: 0
                        ItemDelegate {
                            id: sectionHeader
                            objectName: "helpSectionHeader_" + sectionCard.modelData.titleKey
                            Layout.fillWidth: true
                            padding: AppTheme.spacingL
                            Accessible.role: Accessible.Heading
                            Accessible.name: l10n.t[sectionCard.modelData.titleKey]
                            background: Rectangle {
                                radius: AppTheme.radiusCard
                                color: sectionHeader.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : AppTheme.transparent
                                border.width: sectionHeader.visualFocus ? 2 : 0
                                border.color: AppTheme.primary
                            }
                            contentItem: RowLayout {
                                spacing: AppTheme.spacingM
                                Icon { name: sectionCard.modelData.icon; color: AppTheme.primary }
                                Label {
                                    Layout.fillWidth: true
                                    text: l10n.t[sectionCard.modelData.titleKey]
                                    color: AppTheme.textPrimary
                                    font.pixelSize: AppTheme.fontHeading
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                Icon {
                                    name: sectionCard.expanded ? "expand_less" : "expand_more"
                                    color: AppTheme.textMuted
                                }
                            }
                            onClicked: sectionCard.expanded = !sectionCard.expanded
                        }
                        Repeater {
                            model: sectionCard.expanded ? sectionCard.modelData.items : []
                            delegate: ColumnLayout {
                                id: entry
                                required property var modelData
                                readonly property string title: l10n.t[modelData.titleKey]
                                objectName: "helpItem_" + modelData.titleKey
                                Layout.fillWidth: true
                                Layout.leftMargin: AppTheme.spacingL + AppTheme.iconSize + AppTheme.spacingM
                                Layout.rightMargin: AppTheme.spacingL
                                Layout.bottomMargin: AppTheme.spacingM
                                spacing: 2
                                Accessible.role: Accessible.StaticText
                                Accessible.name: entry.title
                                Accessible.description: l10n.t[modelData.descriptionKey]
                                Label {
                                    objectName: "helpItemTitle"
                                    Layout.fillWidth: true
                                    text: entry.title
                                    color: AppTheme.primary
                                    font.pixelSize: AppTheme.fontBody
                                    font.weight: Font.DemiBold
                                    wrapMode: Text.Wrap
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: l10n.t[entry.modelData.descriptionKey]
                                    color: AppTheme.textSecondary
                                    font.pixelSize: AppTheme.fontBody
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }

            Label {
                objectName: "helpVersion"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingL
                horizontalAlignment: Text.AlignHCenter
                text: page.content ? page.content.versionLabel : ""
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
