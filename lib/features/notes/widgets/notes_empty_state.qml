import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// What every empty list shows (all notes, a project, the archive, the trash, an empty
// search): the microphone, the invitation to record and three tips.
EmptyState {
    id: empty
    objectName: "notesEmptyState"
    iconName: "mic_none"
    title: l10n.t.noRecordingsYet
    text: l10n.t.tapButtonToStart

    component TipCard: Rectangle {
        id: tip
        property string iconName
        property string heading
        property string body
        Layout.fillWidth: true
        implicitHeight: column.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusCard
        color: AppTheme.card
        border.color: AppTheme.alpha(AppTheme.primary, 0.15)
        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.margins: AppTheme.spacingM
            spacing: AppTheme.spacingXs
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingS
                Icon { Layout.alignment: Qt.AlignTop; name: tip.iconName; size: 18; color: AppTheme.primary }
                Label {
                    Layout.fillWidth: true
                    text: tip.heading
                    color: AppTheme.primary
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    wrapMode: Text.Wrap
                }
            }
            Label {
                Layout.fillWidth: true
                text: tip.body
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption + 1
                wrapMode: Text.Wrap
            }
        }
    }

    TipCard { iconName: "lightbulb"; heading: l10n.t.emptyStateTipRecord; body: l10n.t.emptyStateTipRecordDesc }
    TipCard { iconName: "bubble_chart"; heading: l10n.t.emptyStateTipBubble; body: l10n.t.emptyStateTipBubbleDesc }
    TipCard { iconName: "share"; heading: l10n.t.helpImportFromWhatsApp; body: l10n.t.emptyStateTipImportDesc }
}
