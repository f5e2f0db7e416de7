import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// How to take a project out: as one text through the share sheet, or as an archive.
BottomSheet {
    id: sheet
    objectName: "projectExportSheet"
    property var project: ({})
    signal textRequested()
    signal archiveRequested()

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingXl
        Layout.bottomMargin: AppTheme.spacingM
        spacing: AppTheme.spacingM
        EmojiText { text: sheet.project.icon || ""; size: 32 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: l10n.t.exportProjectDialogTitle
                font.bold: true
                font.pixelSize: AppTheme.fontHeading
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                text: l10n.tr("noteCountLabel", [sheet.project.count || 0])
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
    ListTile {
        objectName: "exportAsTextEntry"
        Layout.fillWidth: true
        iconName: "text_snippet"
        iconColor: AppTheme.primary
        title: l10n.t.shareAsText
        subtitle: l10n.t.shareAsTextDesc
        onClicked: { sheet.close(); sheet.textRequested() }
    }
    ListTile {
        objectName: "exportAsZipEntry"
        Layout.fillWidth: true
        iconName: "folder_zip"
        iconColor: AppTheme.primary
        title: l10n.t.exportAsZip
        subtitle: l10n.t.exportAsZipDesc
        onClicked: { sheet.close(); sheet.archiveRequested() }
    }
}
