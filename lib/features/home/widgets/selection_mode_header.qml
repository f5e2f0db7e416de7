import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The header in selection mode: back (ends it), how many are selected, and "All" or
// Cancel when every note of the list is already selected.
RowLayout {
    id: header
    objectName: "selectionModeHeader"
    property int selectedCount: 0
    property int totalCount: 0
    signal backClicked()
    signal selectAllClicked()
    signal deselectAllClicked()

    readonly property bool allSelected: selectedCount === totalCount
    spacing: AppTheme.spacingS

    IconButton {
        objectName: "selectionBackButton"
        Layout.topMargin: AppTheme.spacingS
        Layout.bottomMargin: AppTheme.spacingS
        iconName: "arrow_back"
        toolTip: l10n.t.cancel
        onClicked: header.backClicked()
    }
    Label {
        Layout.fillWidth: true
        text: l10n.tr("selectedNotes", { count: header.selectedCount })
        color: AppTheme.textPrimary
        font.pixelSize: AppTheme.fontHeading + 2
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
    }
    Button {
        objectName: "selectionSelectAllButton"
        flat: true
        Material.foreground: AppTheme.primary
        font.capitalization: Font.MixedCase
        text: header.allSelected ? l10n.t.cancel : l10n.t.selectAll
        onClicked: header.allSelected ? header.deselectAllClicked() : header.selectAllClicked()
    }
}
