import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Chooses the tags that filter the home list. The choice stays in `session` (a
// TagFilterSheetController) until Confirm; any other way out changes nothing.
BottomSheet {
    id: sheet
    property var session: null
    objectName: "tagFilterSheet"

    function show(newSession) { session = newSession; search.text = ""; open() }

    onClosed: if (session) session.sheetClosed()
    onOpened: search.forceActiveFocus()
    Connections {
        target: sheet.session
        function onCloseRequested() { sheet.close() }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.bottomMargin: AppTheme.spacingXs
        spacing: AppTheme.spacingM

        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Icon { name: "label"; color: AppTheme.primary }
            Label {
                Layout.fillWidth: true
                text: l10n.t.tags
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            Button {
                objectName: "tagFilterCancel"
                flat: true
                text: l10n.t.cancel
                ToolTip.visible: hovered
                ToolTip.text: l10n.t.cancel
                ToolTip.delay: 500
                onClicked: sheet.close()
            }
        }

        TextField {
            id: search
            objectName: "tagFilterSearch"
            Layout.fillWidth: true
            placeholderText: l10n.t.searchTags
            leftPadding: AppTheme.iconSize + 2 * AppTheme.spacingS
            selectByMouse: true
            Accessible.name: l10n.t.searchTags
            Accessible.description: text
            onTextChanged: if (sheet.session) sheet.session.searchText = text
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: (parent.topPadding - parent.bottomPadding) / 2
                name: "search"
                color: AppTheme.textSecondary
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: !!sheet.session && sheet.session.selectedCount > 0
            Label {
                objectName: "tagFilterCount"
                Layout.fillWidth: true
                text: (sheet.session ? sheet.session.selectedCount : 0) + " " + l10n.t.selected
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontBody
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                objectName: "tagFilterClear"
                flat: true
                text: l10n.t.clear
                ToolTip.visible: hovered
                ToolTip.text: l10n.t.clear
                ToolTip.delay: 500
                onClicked: sheet.session.clear()
            }
        }

        Label {
            objectName: "tagFilterEmpty"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingL
            Layout.bottomMargin: AppTheme.spacingL
            visible: !!sheet.session && (sheet.session.showsNoMatch || sheet.session.showsNoTags)
            horizontalAlignment: Text.AlignHCenter
            text: sheet.session && sheet.session.showsNoMatch ? l10n.t.noMatchingTags : l10n.t.noTagsYet
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }

        Flickable {
            id: chips
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(flow.implicitHeight, (sheet.parent ? sheet.parent.height : 600) * 0.4)
            visible: !!sheet.session && !sheet.session.showsNoMatch && !sheet.session.showsNoTags
            contentHeight: flow.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Flow {
                id: flow
                width: chips.width
                spacing: AppTheme.spacingS
                Repeater {
                    model: sheet.session
                    delegate: AbstractButton {
                        id: chip
                        required property string tagId
                        required property string name
                        required property color tagColor
                        required property bool selected
                        objectName: "tagFilterChip_" + tagId
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        implicitHeight: 32
                        implicitWidth: Math.min(chipRow.implicitWidth + 2 * AppTheme.spacingM, flow.width)
                        Accessible.role: Accessible.CheckBox
                        Accessible.name: name
                        Accessible.checkable: true
                        Accessible.checked: selected
                        onClicked: sheet.session.toggle(tagId)
                        background: Rectangle {
                            radius: AppTheme.radiusField
                            color: chip.selected ? AppTheme.alpha(chip.tagColor, 0.3)
                                                 : chip.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : AppTheme.transparent
                            border.width: chip.visualFocus ? 2 : 1
                            border.color: chip.selected ? chip.tagColor : AppTheme.alpha(AppTheme.textPrimary, 0.2)
                        }
                        contentItem: Item {
                            RowLayout {
                                id: chipRow
                                anchors.centerIn: parent
                                width: Math.min(implicitWidth, chip.availableWidth)
                                spacing: AppTheme.spacingXs
                                Icon {
                                    visible: chip.selected
                                    name: "check"
                                    size: 16
                                    color: chip.tagColor
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: chip.name
                                    color: chip.selected ? chip.tagColor : AppTheme.textPrimary
                                    font.pixelSize: AppTheme.fontBody
                                    elide: Text.ElideRight
                                }
                            }
                        }
                    }
                }
            }
        }

        Button {
            objectName: "tagFilterConfirm"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingS
            highlighted: true
            text: l10n.t.confirm
            enabled: !!sheet.session && !sheet.session.isApplying
            ToolTip.visible: hovered
            ToolTip.text: l10n.t.confirm
            ToolTip.delay: 500
            onClicked: sheet.session.apply()
        }
    }
}
