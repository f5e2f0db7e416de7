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
    header: RowLayout {
        spacing: AppTheme.spacingS
        Icon {
            objectName: "tag_suggestions_icon"
            Layout.leftMargin: AppTheme.spacingXl
            Layout.topMargin: AppTheme.spacingXl
            name: "auto_awesome"
            color: AppTheme.primary
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingXl
            Layout.rightMargin: AppTheme.spacingXl
            text: dialog.title
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading + 2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
    }

    // A small flat button with its icon before its label.
    component IconTextButton: Button {
        id: iconButton
        property string iconName
        flat: true
        ToolTip.visible: hovered
        ToolTip.text: text
        Accessible.name: text
        contentItem: RowLayout {
            spacing: AppTheme.spacingXs
            Icon {
                name: iconButton.iconName
                size: AppTheme.iconSizeDense
                color: iconButton.enabled ? AppTheme.primary : AppTheme.textMuted
            }
            Label {
                text: iconButton.text
                color: iconButton.enabled ? AppTheme.primary : AppTheme.textMuted
                font: iconButton.font
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingS
        Label { Layout.fillWidth: true; text: l10n.t.selectTagsToApply; color: AppTheme.textSecondary; wrapMode: Text.Wrap }
        RowLayout {
            IconTextButton {
                objectName: "tag_suggestions_all"
                iconName: "check_box"
                text: l10n.t.selectAll
                enabled: dialog.selected.length !== dialog.names.length
                onClicked: { var next = dialog.selected.slice(); for (var i = 0; i < dialog.names.length; ++i) if (next.indexOf(dialog.names[i]) < 0) next.push(dialog.names[i]); dialog.selected = next }
            }
            IconTextButton {
                objectName: "tag_suggestions_none"
                iconName: "check_box_outline_blank"
                text: l10n.t.deselectAll
                enabled: dialog.selected.length > 0
                onClicked: dialog.selected = []
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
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
                Rectangle {
                    objectName: "tag_suggestions_exists_" + modelData
                    visible: dialog.existingTag(modelData) !== null
                    radius: AppTheme.radiusField
                    color: AppTheme.alpha(AppTheme.success, 0.18)
                    border.width: 1
                    border.color: AppTheme.alpha(AppTheme.success, 0.5)
                    implicitWidth: existsLabel.implicitWidth + 2 * AppTheme.spacingS
                    implicitHeight: existsLabel.implicitHeight + AppTheme.spacingXs
                    Label {
                        id: existsLabel
                        anchors.centerIn: parent
                        text: l10n.t.existingTag
                        color: AppTheme.success
                        font.pixelSize: AppTheme.fontCaption - 1
                        font.weight: Font.Medium
                    }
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
            ToolTip.visible: hovered
            ToolTip.text: text
            Accessible.name: text
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            contentItem: RowLayout {
                spacing: AppTheme.spacingXs
                Icon { objectName: "tag_suggestions_apply_icon"; name: "check"; size: AppTheme.iconSizeDense; color: applyButton.enabled ? AppTheme.onPrimary : AppTheme.textMuted }
                Label { text: l10n.tr("applyTags", [dialog.selected.length]); color: applyButton.enabled ? AppTheme.onPrimary : AppTheme.textMuted; font: applyButton.font }
            }
        }
    }
    onAccepted: page.applySuggestedTags(selected)
}
