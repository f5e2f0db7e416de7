import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Covers the window while long work runs: a spinner and what is happening. Neither Esc
// nor a click outside closes it; the work's end does (close()).
AppDialog {
    id: dialog
    property string text

    function show(newText) { text = newText; open() }

    closePolicy: Popup.NoAutoClose
    width: Math.min(420, parent ? parent.width - 2 * AppTheme.spacingXl : 420)

    contentItem: RowLayout {
        spacing: AppTheme.spacingL
        Accessible.role: Accessible.AlertMessage
        Accessible.name: dialog.text
        BusyIndicator {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            running: dialog.visible
            Material.accent: AppTheme.primary
        }
        Label {
            objectName: "progressDialogText"
            Layout.fillWidth: true
            text: dialog.text
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
    }
}
