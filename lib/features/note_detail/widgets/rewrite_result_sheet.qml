import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The rewritten text, selectable, with copying and sharing; it is already stored as a
// new note. `copyRequested` and `shareRequested` carry exactly the rewritten text.
BottomSheet {
    id: sheet
    objectName: "rewrite_result_sheet"
    // Opens at 70 % of the window and is dragged between 30 % and 95 %.
    heightFraction: 0.7
    minHeightFraction: 0.3
    maxHeightFraction: 0.95
    property string text
    property string styleIcon
    property string styleName
    signal copyRequested(string text)
    signal shareRequested(string text)

    function show(newText, icon, name) { text = newText; styleIcon = icon; styleName = name; open() }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingM
        Layout.bottomMargin: AppTheme.spacingS
        spacing: AppTheme.spacingM
        EmojiText { text: sheet.styleIcon; size: 24 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: l10n.t.rewriteComplete
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                text: sheet.styleName
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
                elide: Text.ElideRight
            }
        }
        IconButton {
            objectName: "rewriteResultCopy"
            iconName: "content_copy"
            toolTip: l10n.t.copy
            onClicked: sheet.copyRequested(sheet.text)
        }
        IconButton {
            objectName: "rewriteResultShare"
            iconName: "share"
            toolTip: l10n.t.share
            onClicked: sheet.shareRequested(sheet.text)
        }
        IconButton {
            objectName: "rewriteResultClose"
            iconName: "close"
            toolTip: l10n.t.cancel
            onClicked: sheet.close()
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
    TextEdit {
        objectName: "rewriteResultText"
        Layout.fillWidth: true
        Layout.margins: AppTheme.spacingL
        // A TextEdit has no line height of its own: the text goes in as one rich-text block
        // spaced at one and a half lines, its own characters escaped and its blanks kept.
        textFormat: TextEdit.RichText
        text: spacedBlock(sheet.text)
        function spacedBlock(plain) {
            const escaped = plain.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
            return "<div style=\"line-height:150%; white-space:pre-wrap\">" + escaped + "</div>"
        }
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: AppTheme.textPrimary
        selectionColor: AppTheme.alpha(AppTheme.primary, 0.4)
        font.pixelSize: 15
        Accessible.role: Accessible.EditableText
        Accessible.readOnly: true
        Accessible.name: sheet.text
    }
}
