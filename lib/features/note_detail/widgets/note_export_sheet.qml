import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Taking the note out: a text or Markdown file for the share sheet, or a new online
// document with the text on the clipboard. A row closes the sheet, then exports.
BottomSheet {
    id: sheet
    required property var page
    objectName: "note_export_sheet"

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingXl
        Layout.bottomMargin: AppTheme.spacingS
        spacing: AppTheme.spacingM
        Icon { objectName: "note_export_icon"; name: "download"; color: AppTheme.primary }
        Label {
            Layout.fillWidth: true
            text: l10n.t["export"]
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading + 2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
    }

    ListTile {
        objectName: "note_export_txt"
        Layout.fillWidth: true
        iconName: "description"
        title: l10n.t.exportAsText
        subtitle: ".txt"
        onClicked: { sheet.close(); sheet.page.exportAs("txt") }
    }
    ListTile {
        objectName: "note_export_md"
        Layout.fillWidth: true
        iconName: "code"
        title: l10n.t.exportAsMarkdown
        subtitle: ".md"
        onClicked: { sheet.close(); sheet.page.exportAs("md") }
    }
    ListTile {
        objectName: "note_export_docs"
        Layout.fillWidth: true
        iconName: "open_in_new"
        title: l10n.t.exportToGoogleDocs
        subtitle: l10n.t.opensInBrowser
        onClicked: { sheet.close(); sheet.page.exportToDocs() }
    }
}
