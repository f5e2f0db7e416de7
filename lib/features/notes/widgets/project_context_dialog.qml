import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The current project's AI context: free text that helps the model with the project's
// notes. Clear only when there is one; a click outside changes nothing.
Dialog {
    id: dialog
    objectName: "projectContextDialog"
    property string storedContext
    signal saved(string text)
    signal cleared()

    function show(context) { storedContext = context; field.text = context; open() }

    parent: Overlay.overlay
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.sheet
    anchors.centerIn: parent
    modal: true
    focus: true
    width: Math.min(520, parent ? parent.width - 2 * AppTheme.spacingXl : 520)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: field.forceActiveFocus()
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }

    header: RowLayout {
        spacing: AppTheme.spacingS
        Icon { Layout.leftMargin: AppTheme.spacingXl; Layout.topMargin: AppTheme.spacingXl; name: "psychology"; color: AppTheme.primary }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingXl
            Layout.rightMargin: AppTheme.spacingXl
            text: l10n.t.editContext
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading + 2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
    }
    contentItem: ColumnLayout {
        spacing: AppTheme.spacingM
        Label {
            Layout.fillWidth: true
            text: l10n.t.editContextHint
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(field.implicitHeight, 6 * 20 + 24)
            TextArea {
                id: field
                objectName: "projectContextField"
                placeholderText: l10n.t.editContextPlaceholder
                wrapMode: TextArea.Wrap
                color: AppTheme.textPrimary
                Accessible.name: l10n.t.editContext
            }
        }
    }
    footer: RowLayout {
        spacing: AppTheme.spacingS
        Button {
            objectName: "projectContextClear"
            Layout.leftMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingM
            visible: dialog.storedContext.length > 0
            flat: true
            text: l10n.t.clear
            Material.foreground: AppTheme.error
            onClicked: { dialog.close(); dialog.cleared() }
        }
        Item { Layout.fillWidth: true }
        Button {
            objectName: "projectContextCancel"
            Layout.bottomMargin: AppTheme.spacingM
            flat: true
            text: l10n.t.cancel
            onClicked: dialog.close()
        }
        Button {
            objectName: "projectContextSave"
            Layout.rightMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingM
            highlighted: true
            text: l10n.t.save
            onClicked: { const text = field.text; dialog.close(); dialog.saved(text) }
        }
    }
}
