import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The project's AI context: a free text the AI steps read as background. `ask(context)`
// opens it with the stored text (empty: none, and no Clear button); `saved(text)` answers
// the text as typed, `cleared()` the Clear button.
AppDialog {
    id: dialog
    objectName: "projectContextDialog"
    property bool hasContext: false
    signal saved(string text)
    signal cleared()

    function ask(context) {
        hasContext = !!context && context.length > 0
        field.text = context || ""
        open()
    }

    width: Math.min(520, parent ? parent.width - 2 * AppTheme.spacingXl : 520)
    padding: AppTheme.spacingXl
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: l10n.t.aiContext
    onOpened: field.forceActiveFocus()

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingM
        Label {
            Layout.fillWidth: true
            text: l10n.t.aiContextHelpText
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: l10n.t.aiContextExamples
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        ScrollView {
            id: scroller
            Layout.fillWidth: true
            // At least five lines; it scrolls once it reaches twice that.
            readonly property real lineHeight: fontMetrics.lineSpacing
            Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, 5 * lineHeight + 24), 10 * lineHeight + 24)
            FontMetrics { id: fontMetrics; font: field.font }
            TextArea {
                id: field
                objectName: "projectContextField"
                wrapMode: TextEdit.Wrap
                placeholderText: l10n.t.editContextPlaceholder
                Accessible.name: l10n.t.aiContext
            }
        }
    }

    footer: RowLayout {
        spacing: AppTheme.spacingS
        Button {
            objectName: "projectContextClear"
            visible: dialog.hasContext
            Layout.leftMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingM
            text: l10n.t.clear
            flat: true
            Material.foreground: AppTheme.error
            onClicked: { dialog.close(); dialog.cleared() }
        }
        Item { Layout.fillWidth: true }
        Button {
            Layout.bottomMargin: AppTheme.spacingM
            text: l10n.t.cancel
            flat: true
            onClicked: dialog.close()
        }
        Button {
            objectName: "projectContextSave"
            Layout.rightMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingM
            text: l10n.t.save
            highlighted: true
            onClicked: { const text = field.text; dialog.close(); dialog.saved(text) }
        }
    }
}
