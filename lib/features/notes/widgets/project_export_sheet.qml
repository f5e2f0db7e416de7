import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// How to export the current project: as text through the share sheet, or as an archive.
BottomSheet {
    id: sheet
    objectName: "projectExportSheet"
    property string projectIcon
    property string subtitle
    signal shareAsTextChosen()
    signal zipChosen()

    function show(icon, text) { projectIcon = icon; subtitle = text; open() }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingXl
        Layout.bottomMargin: AppTheme.spacingM
        spacing: AppTheme.spacingM
        EmojiText { text: sheet.projectIcon; size: 32 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: l10n.t.exportProjectDialogTitle
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                text: sheet.subtitle
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
                elide: Text.ElideRight
            }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
    ListTile {
        objectName: "projectExportText"
        Layout.fillWidth: true
        iconName: "text_snippet"
        iconColor: AppTheme.primary
        title: l10n.t.shareAsText
        subtitle: l10n.t.shareAsTextDesc
        onClicked: { sheet.close(); sheet.shareAsTextChosen() }
    }
    ListTile {
        objectName: "projectExportZip"
        Layout.fillWidth: true
        iconName: "folder_zip"
        iconColor: AppTheme.primary
        title: l10n.t.exportAsZip
        subtitle: l10n.t.exportAsZipDesc
        onClicked: { sheet.close(); sheet.zipChosen() }
    }
}
