import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A row that starts an action: the icon in the accent colour, title, subtitle, chevron.
ListTile {
    iconColor: AppTheme.primary
    Layout.fillWidth: true
    Icon {
        name: "chevron_right"
        color: AppTheme.textMuted
    }
}
