import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Creating or changing a custom writing style. `editor` is its
// WritingStyleEditorController; `finished(reload)` tells the settings list what happened
// however the sheet went away: true after a save or a deletion, false from its close
// button, undefined when it was dismissed with Esc or a click outside.
// The settings page tells "Style saved", "Style deleted" and a failure in its message bar.
BottomSheet {
    id: sheet
    required property var editor
    signal finished(var reload)
    objectName: "writing_style_editor"
    heightFraction: 0.85
    minHeightFraction: 0.5
    maxHeightFraction: 0.95
    property var _result: undefined
    function finish(reload) { _result = reload; close() }
    onClosed: finished(_result)

    Connections {
        target: sheet.editor || null
        function onFinished(reload) { sheet.finish(reload) }
        function onFailed(text) { errorText.text = text }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: AppTheme.spacingL
        spacing: AppTheme.spacingS
        // The title shares its line with the buttons: as the sheet's own title it stood
        // above them and left a line holding only the buttons.
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "style_editor_title"
                Layout.fillWidth: true
                text: sheet.editor.editMode ? l10n.t.editStyle : l10n.t.createCustomStyle
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading + 2
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            IconButton {
                objectName: "style_delete_button"
                visible: sheet.editor.canDelete
                iconName: "delete"; iconColor: AppTheme.error; toolTip: l10n.t["delete"]
                onClicked: deleteDialog.ask()
            }
            IconButton { objectName: "style_close_button"; iconName: "close"; toolTip: l10n.t.cancel; onClicked: sheet.finish(false) }
        }
        Label { text: l10n.t.styleIcon; color: AppTheme.textSecondary }
        Flow {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Repeater {
                model: sheet.editor.icons
                delegate: Rectangle {
                    required property string modelData
                    width: 40; height: 40
                    radius: AppTheme.radiusField
                    readonly property bool current: sheet.editor.icon === modelData
                    color: current ? AppTheme.alpha(AppTheme.primary, 0.2) : AppTheme.field
                    border.width: current ? 2 : 1
                    border.color: current ? AppTheme.primary : AppTheme.divider
                    EmojiText { anchors.centerIn: parent; text: modelData; size: 20 }
                    Accessible.role: Accessible.Button
                    Accessible.name: l10n.t.styleIcon
                    Accessible.description: modelData
                    Accessible.selected: current
                    TapHandler { onTapped: sheet.editor.icon = modelData }
                }
            }
        }
        Label { text: l10n.t.styleName; color: AppTheme.textSecondary }
        TextField {
            objectName: "style_name_field"
            Layout.fillWidth: true
            text: sheet.editor.name
            placeholderText: l10n.t.styleNameHint
            onTextEdited: sheet.editor.name = text
        }
        Label { text: l10n.t.stylePromptLabel; color: AppTheme.textSecondary }
        TextArea {
            objectName: "style_prompt_field"
            Layout.fillWidth: true
            Layout.preferredHeight: 80
            wrapMode: TextEdit.Wrap
            text: sheet.editor.stylePrompt
            placeholderText: l10n.t.stylePromptHint
            onTextChanged: if (activeFocus) sheet.editor.stylePrompt = text
        }
        Label { text: l10n.t.styleContextLabel; color: AppTheme.textSecondary }
        Label { Layout.fillWidth: true; text: l10n.t.styleContextHint; color: AppTheme.textMuted; font.pixelSize: AppTheme.fontCaption; wrapMode: Text.Wrap }
        TextArea {
            objectName: "style_context_field"
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            wrapMode: TextEdit.Wrap
            text: sheet.editor.contextText
            onTextChanged: if (activeFocus) sheet.editor.contextText = text
        }
        Label { text: l10n.t.outputLanguage; color: AppTheme.textSecondary }
        DropDown {
            objectName: "style_language_box"
            Layout.fillWidth: true
            model: sheet.editor.languages.map(function (code) { return code.length === 0 ? l10n.t.outputLanguageAuto : l10n.languageName(code) })
            currentIndex: Math.max(0, sheet.editor.languages.indexOf(sheet.editor.outputLanguage))
            onActivated: (index) => sheet.editor.outputLanguage = sheet.editor.languages[index]
        }
        Label { id: errorText; Layout.fillWidth: true; visible: text.length > 0; color: AppTheme.error; wrapMode: Text.Wrap }
        Button {
            objectName: "style_save_button"
            Layout.fillWidth: true
            highlighted: true
            enabled: !sheet.editor.saving
            text: sheet.editor.saving ? "" : l10n.t.save
            Accessible.name: l10n.t.save
            onClicked: { errorText.text = ""; sheet.editor.save() }
            BusyIndicator {
                objectName: "style_save_progress"
                anchors.centerIn: parent
                width: 24; height: 24
                visible: sheet.editor.saving
                running: visible
            }
        }
    }
    ConfirmDialog {
        id: deleteDialog
        title: l10n.t.deleteStyle
        message: l10n.t.deleteStyleConfirm
        confirmText: l10n.t["delete"]
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) sheet.editor.deleteStyle() }
    }
}
