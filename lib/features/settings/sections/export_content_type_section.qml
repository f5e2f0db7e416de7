import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// What a note gives when shared as text: its transcript or its summary.
ListTile {
    id: tile
    required property var displaySections
    Layout.fillWidth: true
    iconName: "text_snippet"
    iconColor: AppTheme.primary
    title: l10n.t.exportContentType
    subtitle: l10n.t.exportContentTypeDesc
    DropDown {
        objectName: "settingsExportContentType"
        model: tile.displaySections.exportContentTypes
        textRole: "label"
        valueRole: "value"
        currentIndex: tile.displaySections.exportContentTypeIndex
        Accessible.name: l10n.t.exportContentType
        onActivated: tile.displaySections.chooseExportContentType(currentValue)
    }
}
