import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Where notes go: the inbox (no project) or one of the projects, the current place
// marked. `session` is a MoveToProjectSheetController; the choice is its `chosen`.
BottomSheet {
    id: sheet
    property var session: null
    objectName: "note_move_sheet"
    heightFraction: 0.5
    minHeightFraction: 0.3
    maxHeightFraction: 0.85

    function show(newSession) { session = newSession; open() }
    function choose(target) { close(); session.choose(target) }

    fixedContent: [
        Label {
            objectName: "moveSheetTitle"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingXl
            Layout.rightMargin: AppTheme.spacingXl
            Layout.bottomMargin: AppTheme.spacingM
            text: l10n.t.moveToProject
                  + (sheet.session && sheet.session.selectedCount >= 0 ? " (" + sheet.session.selectedCount + ")" : "")
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading + 2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        },
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
    ]

    BusyIndicator {
        objectName: "moveSheetLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.margins: AppTheme.spacingXl
        visible: !!sheet.session && sheet.session.isLoading
        running: visible
    }

    component PlaceRow: ItemDelegate {
        id: placeRow
        property string emoji
        property color tint
        property string name
        property string detail
        property bool current
        Layout.fillWidth: true
        leftPadding: AppTheme.spacingL
        rightPadding: AppTheme.spacingL
        Accessible.name: detail.length > 0 ? name + ", " + detail : name
        contentItem: RowLayout {
            spacing: AppTheme.spacingM
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: AppTheme.radiusField
                color: AppTheme.alpha(placeRow.tint, 0.15)
                EmojiText { anchors.centerIn: parent; text: placeRow.emoji; size: 20 }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: placeRow.name
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: placeRow.detail.length > 0
                    text: placeRow.detail
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    elide: Text.ElideRight
                }
            }
            Icon { visible: placeRow.current; name: "check"; color: AppTheme.primary }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !!sheet.session && !sheet.session.isLoading
        spacing: 0
        PlaceRow {
            objectName: "note_move_inbox"
            emoji: "📥"
            tint: AppTheme.textSecondary
            name: l10n.t.noProjectLabel
            current: !!sheet.session && sheet.session.inboxIsCurrent
            onClicked: sheet.choose(sheet.session.inboxId)
        }
        SectionHeader {
            Layout.fillWidth: true
            visible: projectRows.count > 0
            text: l10n.t.projects
        }
        Repeater {
            id: projectRows
            model: sheet.session
            delegate: PlaceRow {
                required property string projectId
                required property string projectName
                required property string projectIcon
                required property color projectColor
                required property int noteCount
                required property bool isCurrent
                objectName: "note_move_" + projectId
                name: projectName
                emoji: projectIcon
                tint: projectColor
                current: isCurrent
                detail: l10n.tr("noteCountLabel", [noteCount])
                onClicked: sheet.choose(projectId)
            }
        }
        Item { implicitHeight: AppTheme.spacingL }
    }
}
