import QtQuick
import QtQuick.Layouts
import Quillora

// Asked before a synthesis when one is stored: view the stored one, or make it again.
BottomSheet {
    id: choice
    objectName: "synthesisChoiceSheet"
    property string lastSynthesized
    signal viewRequested()
    signal regenerateRequested()

    ListTile {
        objectName: "synthesisView"
        Layout.fillWidth: true
        iconName: "article"
        iconColor: AppTheme.primary
        title: l10n.t.viewSynthesis
        subtitle: choice.lastSynthesized.length > 0 ? l10n.tr("lastSynthesized", [choice.lastSynthesized]) : ""
        onClicked: { choice.close(); choice.viewRequested() }
    }
    ListTile {
        objectName: "synthesisRegenerate"
        Layout.fillWidth: true
        iconName: "refresh"
        title: l10n.t.regenerateSynthesis
        onClicked: { choice.close(); choice.regenerateRequested() }
    }
}
