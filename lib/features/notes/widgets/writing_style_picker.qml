import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The style to rewrite the note in.
BottomSheet {
    id: sheet
    required property var page
    property var styles: []
    objectName: "writing_style_picker"
    title: l10n.t.rewriteInStyle

    function show(rows) { styles = rows; open() }

    Repeater {
        model: sheet.styles
        delegate: ItemDelegate {
            required property var modelData
            objectName: "style_" + modelData.id
            Layout.fillWidth: true
            onClicked: { sheet.close(); sheet.page.rewriteWithStyle(modelData.id) }
            contentItem: RowLayout {
                spacing: AppTheme.spacingM
                EmojiText { text: modelData.icon; size: 20 }
                Label { Layout.fillWidth: true; text: modelData.name; color: AppTheme.textPrimary; elide: Text.ElideRight }
            }
        }
    }
}
