import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The rewritten text, selectable, with copying; it is already stored as a new note.
BottomSheet {
    id: sheet
    required property var page
    property string text
    property string styleIcon
    property string styleName
    objectName: "rewrite_result_sheet"
    title: l10n.t.rewriteComplete

    function show(newText, icon, name) { text = newText; styleIcon = icon; styleName = name; open() }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingL
        Layout.rightMargin: AppTheme.spacingL
        EmojiText { text: sheet.styleIcon; size: 24 }
        Label { Layout.fillWidth: true; text: sheet.styleName; color: AppTheme.textSecondary; elide: Text.ElideRight }
        IconButton { iconName: "content_copy"; toolTip: l10n.t.copy; onClicked: sheet.page.copyText(sheet.text) }
        IconButton { iconName: "close"; toolTip: l10n.t.cancel; onClicked: sheet.close() }
    }
    TextEdit {
        Layout.fillWidth: true
        Layout.margins: AppTheme.spacingL
        text: sheet.text
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: AppTheme.textPrimary
        font.pixelSize: 15
        Accessible.role: Accessible.EditableText
        Accessible.readOnly: true
    }
}
