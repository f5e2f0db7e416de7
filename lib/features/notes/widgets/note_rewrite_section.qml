import QtQuick
import QtQuick.Controls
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
    contentItem: RowLayout {
        spacing: AppTheme.spacingS
        Item { Layout.fillWidth: true }
        BusyIndicator { visible: button.page.isRewriting; running: visible; Layout.preferredWidth: 18; Layout.preferredHeight: 18 }
        Icon { visible: !button.page.isRewriting; name: "auto_fix_high"; size: 20; color: AppTheme.textPrimary }
        Label { text: button.text; color: AppTheme.textPrimary; elide: Text.ElideRight; Layout.maximumWidth: button.width - 80 }
        Item { Layout.fillWidth: true }
    }
    background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.alpha(AppTheme.rewrite, button.enabled ? 0.35 : 0.2) }
}
