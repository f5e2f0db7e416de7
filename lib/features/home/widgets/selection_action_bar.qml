import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// Along the bottom in selection mode: how many are selected and what can be done with
// them. One note: copy and rewrite; several: merge. Always move, share, delete, close.
Rectangle {
    id: bar
    objectName: "selectionActionBar"
    property int selectedCount: 0
    signal copyClicked()
    signal rewriteClicked()
    signal mergeClicked()
    signal moveClicked()
    signal shareClicked()
    signal deleteClicked()
    signal closeClicked()

    implicitHeight: row.implicitHeight + 2 * AppTheme.spacingS
    color: AppTheme.surface
    // The soft shadow above the bar.
    Rectangle {
        anchors.bottom: parent.top
        width: parent.width
        height: 8
        gradient: Gradient {
            GradientStop { position: 0; color: AppTheme.transparent }
            GradientStop { position: 1; color: AppTheme.alpha(AppTheme.scrim, 0.5) }
        }
    }
    Rectangle { width: parent.width; height: 1; color: AppTheme.alpha(AppTheme.primary, 0.5) }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: AppTheme.spacingL
        anchors.rightMargin: AppTheme.spacingS
        spacing: 0
        Label {
            Layout.fillWidth: true
            text: l10n.tr("selectedNotes", { count: bar.selectedCount })
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBody
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
        IconButton {
            objectName: AppKeys.selectionRenameButton
            visible: bar.selectedCount === 1
            iconName: "content_copy"
            toolTip: l10n.t.copyToClipboard
            onClicked: bar.copyClicked()
        }
        IconButton {
            objectName: "selectionRewriteButton"
            visible: bar.selectedCount === 1
            iconName: "auto_fix_high"
            iconColor: AppTheme.rewrite
            toolTip: l10n.t.rewriteInStyle
            onClicked: bar.rewriteClicked()
        }
        IconButton {
            objectName: "selectionMergeButton"
            visible: bar.selectedCount > 1
            iconName: "merge"
            toolTip: l10n.t.merge
            onClicked: bar.mergeClicked()
        }
        IconButton {
            objectName: "selectionMoveButton"
            iconName: "drive_file_move"
            toolTip: l10n.t.moveToProject
            onClicked: bar.moveClicked()
        }
        IconButton {
            objectName: "selectionShareButton"
            iconName: "share"
            toolTip: l10n.t.share
            onClicked: bar.shareClicked()
        }
        IconButton {
            objectName: AppKeys.selectionDeleteButton
            iconName: "delete"
            iconColor: AppTheme.error
            toolTip: l10n.t["delete"]
            onClicked: bar.deleteClicked()
        }
        IconButton {
            objectName: AppKeys.selectionCancelButton
            iconName: "close"
            toolTip: l10n.t.cancel
            onClicked: bar.closeClicked()
        }
    }
}
