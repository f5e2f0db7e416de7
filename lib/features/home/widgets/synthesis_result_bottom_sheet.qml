import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// A project's synthesis in a tall sheet: the project, save as note, copy and close stay
// at the top while the text scrolls below them. `session` is a
// SynthesisResultSheetController; show(session) opens it.
BottomSheet {
    id: sheet
    property var session: null
    objectName: "synthesisResultSheet"
    heightFraction: 0.7
    minHeightFraction: 0.3
    maxHeightFraction: 0.95

    function show(newSession) { session = newSession; open() }

    onClosed: if (session) session.sheetClosed()
    Connections {
        target: sheet.session
        function onCloseRequested() { sheet.close() }
    }

    fixedContent: [
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            Layout.rightMargin: AppTheme.spacingS
            Layout.bottomMargin: AppTheme.spacingS
            spacing: 0
            Accessible.role: Accessible.Pane
            Accessible.name: l10n.t.projectSynthesis
            EmojiText {
                objectName: "synthesisProjectIcon"
                visible: !!sheet.session && sheet.session.projectIcon.length > 0
                text: sheet.session ? sheet.session.projectIcon : ""
                size: 24
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spacingM
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.projectSynthesis
                    color: AppTheme.textPrimary
                    font.pixelSize: 18
                    font.bold: true
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                }
                Label {
                    objectName: "synthesisProjectName"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: sheet.session ? sheet.session.projectName : ""
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    elide: Text.ElideRight
                }
            }
            IconButton {
                objectName: "synthesisSaveAsNote"
                iconName: "note_add"
                iconColor: AppTheme.rewrite
                toolTip: l10n.t.saveAsNote
                enabled: !!sheet.session && !sheet.session.isSaving
                onClicked: sheet.session.saveAsNote()
            }
            IconButton {
                objectName: "synthesisCopy"
                iconName: "content_copy"
                toolTip: l10n.t.copyToClipboard
                onClicked: sheet.session.copy()
            }
            IconButton {
                objectName: "synthesisClose"
                iconName: "close"
                toolTip: l10n.t.cancel
                onClicked: sheet.close()
            }
        },
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
    ]

    TextEdit {
        objectName: "synthesisText"
        Layout.fillWidth: true
        Layout.margins: AppTheme.spacingL
        textFormat: TextEdit.RichText
        text: sheet.session ? sheet.session.textHtml : ""
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        color: AppTheme.textPrimary
        selectionColor: AppTheme.alpha(AppTheme.primary, 0.4)
        font.pixelSize: 15
        Accessible.role: Accessible.EditableText
        Accessible.name: l10n.t.projectSynthesis
        Accessible.readOnly: true
        Accessible.multiLine: true
    }
}
