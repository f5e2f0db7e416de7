import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// A long step under way: a spinner and its text, not dismissable until the work ends.
Popup {
    id: dialog
    property string text
    function show(newText) { text = newText; open() }

    parent: Overlay.overlay
    Material.theme: Material.Dark
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    padding: AppTheme.spacingXl
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }
    contentItem: RowLayout {
        spacing: AppTheme.spacingL
        BusyIndicator { running: dialog.visible; Material.accent: AppTheme.primary }
        Label {
            Layout.maximumWidth: 320
            text: dialog.text
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
    }
}
