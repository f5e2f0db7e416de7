import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The project's AI context: a free text the AI steps read as background. `ask(context)`
// opens it with the stored text (empty: none, and no Clear button); `saved(text)` answers
// the text as typed, `cleared()` the Clear button. The projects page asks with its own
// heading, explanation and examples; the home screen's menu gives its heading an icon,
// a short explanation and a field of at most six lines.
AppDialog {
    id: dialog
    objectName: "projectContextDialog"
    property bool hasContext: false
    property string heading: l10n.t.aiContext
    property string headingIcon
    property string explanation: l10n.t.aiContextHelpText
    property string examples: l10n.t.aiContextExamples
    property bool smallExplanation: false
    property int minLines: 5
    property int maxLines: 10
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
    onOpened: field.forceActiveFocus()

    header: RowLayout {
        spacing: AppTheme.spacingM
        Item { Layout.preferredWidth: AppTheme.spacingXl - AppTheme.spacingM }
        Icon {
            objectName: "projectContextHeadingIcon"
            visible: dialog.headingIcon.length > 0
            name: dialog.headingIcon
            color: AppTheme.primary
            Layout.topMargin: AppTheme.spacingXl
        }
        Label {
            objectName: "projectContextHeading"
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingXl
            Layout.rightMargin: AppTheme.spacingXl
            text: dialog.heading
            font.pixelSize: AppTheme.fontTitle - 2
            font.bold: true
            color: AppTheme.textPrimary
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
    }

    contentItem: ColumnLayout {
        spacing: AppTheme.spacingM
        Label {
            objectName: "projectContextExplanation"
            Layout.fillWidth: true
            text: dialog.explanation
            color: AppTheme.textSecondary
            font.pixelSize: dialog.smallExplanation ? AppTheme.fontCaption : AppTheme.fontBody
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "projectContextExamples"
            Layout.fillWidth: true
            visible: dialog.examples.length > 0
            text: dialog.examples
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        ScrollView {
            id: scroller
            objectName: "projectContextScroller"
            Layout.fillWidth: true
            // Between its least and most lines; beyond that it scrolls.
            readonly property real lineHeight: fontMetrics.lineSpacing
            Layout.preferredHeight: Math.min(Math.max(field.implicitHeight, dialog.minLines * lineHeight + 24),
                                             dialog.maxLines * lineHeight + 24)
            FontMetrics { id: fontMetrics; font: field.font }
            TextArea {
                id: field
                objectName: "projectContextField"
                wrapMode: TextEdit.Wrap
                placeholderText: l10n.t.editContextPlaceholder
                Accessible.name: dialog.heading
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
