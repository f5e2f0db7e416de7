import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The tags a model proposed: all ticked at first; the ticked ones are applied in the
// order they were ticked. Enter applies them.
AppDialog {
    id: dialog
    required property var page
    property var existing: []
    property var names: []
    property var selected: []
    objectName: "tag_suggestions_dialog"

    function show(existingTags, suggested) {
        existing = existingTags
        var unique = []
        for (var i = 0; i < suggested.length; ++i) if (unique.indexOf(suggested[i]) < 0) unique.push(suggested[i])
        names = unique
        selected = unique.slice()
        open()
    }
    function existingTag(name) {
        for (var i = 0; i < existing.length; ++i) if (existing[i].name.toLowerCase() === name.toLowerCase()) return existing[i]
        return null
    }
    function toggle(name, on) {
        var next = selected.filter(function (n) { return n !== name })
        if (on) next.push(name)
        selected = next
    }

    defaultButton: applyButton
    width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
    title: l10n.t.aiSuggestedTags

    ColumnLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingS
        Label { Layout.fillWidth: true; text: l10n.t.selectTagsToApply; color: AppTheme.textSecondary; wrapMode: Text.Wrap }
        RowLayout {
            Button {
                flat: true; text: l10n.t.selectAll
                enabled: dialog.selected.length !== dialog.names.length
                ToolTip.visible: hovered; ToolTip.text: text
                onClicked: { var next = dialog.selected.slice(); for (var i = 0; i < dialog.names.length; ++i) if (next.indexOf(dialog.names[i]) < 0) next.push(dialog.names[i]); dialog.selected = next }
            }
            Button {
                flat: true; text: l10n.t.deselectAll
                enabled: dialog.selected.length > 0
                ToolTip.visible: hovered; ToolTip.text: text
                onClicked: dialog.selected = []
            }
        }
        Repeater {
            model: dialog.names
            delegate: RowLayout {
                required property string modelData
                Layout.fillWidth: true
                CheckBox {
                    checked: dialog.selected.indexOf(modelData) >= 0
                    onToggled: dialog.toggle(modelData, checked)
                }
                TagChip {
                    name: modelData
                    tagColor: dialog.existingTag(modelData) ? dialog.existingTag(modelData).color : AppTheme.primary
                }
                Label {
                    visible: dialog.existingTag(modelData) !== null
                    text: l10n.t.existingTag
                    color: AppTheme.success
                    font.pixelSize: AppTheme.fontCaption
                }
                Item { Layout.fillWidth: true }
            }
        }
    }
    footer: DialogButtonBox {
        // The frame's rounded corners show through.
        background: Item {}
        Button { text: l10n.t.cancel; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            id: applyButton
            objectName: "tag_suggestions_apply"
            text: l10n.tr("applyTags", [dialog.selected.length])
            enabled: dialog.selected.length > 0
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: page.applySuggestedTags(selected)
}
