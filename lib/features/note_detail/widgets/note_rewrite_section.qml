import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Rewriting the note in a writing style; a progress button while a rewrite runs.
Button {
    id: button
    required property var page
    objectName: "note_rewrite_button"
    visible: page.hasTranscript
    enabled: !page.isRewriting
    Layout.fillWidth: true
    text: page.isRewriting ? l10n.t.rewritingInStyle : l10n.t.rewriteInStyle
    icon.source: ""
    ToolTip.visible: hovered
    ToolTip.text: text
    Accessible.name: text
    onClicked: page.rewrite()
    contentItem: Item {
        implicitHeight: content.implicitHeight
        Row {
            id: content
            anchors.centerIn: parent
            spacing: AppTheme.spacingS
            NoteSpinner { visible: button.page.isRewriting; running: visible }
            Icon { visible: !button.page.isRewriting; name: "auto_fix_high"; size: 20; color: AppTheme.textPrimary }
            Label { text: button.text; color: AppTheme.textPrimary; elide: Text.ElideRight; width: Math.min(implicitWidth, button.width - 80) }
        }
    }
    background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.alpha(AppTheme.rewrite, button.enabled ? 0.35 : 0.2) }
}
