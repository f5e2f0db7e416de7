import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Transcribing the note (or its progress while the queue works on it) and deleting it.
ColumnLayout {
    id: section
    required property var page
    spacing: AppTheme.spacingS

    Button {
        visible: section.page.isTranscribing
        objectName: AppKeys.noteTranscribingButton
        enabled: false
        Layout.fillWidth: true
        ToolTip.text: section.page.progressLabel
        Accessible.role: Accessible.AlertMessage
        Accessible.name: section.page.progressLabel
        Accessible.description: section.page.elapsedText
        contentItem: ColumnLayout {
            RowLayout {
                Layout.fillWidth: true
                NoteSpinner { objectName: "note_transcribing_spinner"; running: section.page.isTranscribing; color: AppTheme.textPrimary }
                Label {
                    Layout.fillWidth: true
                    text: section.page.progressLabel
                    color: AppTheme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    objectName: AppKeys.noteTranscribeElapsed
                    text: section.page.elapsedText
                    color: AppTheme.textPrimary
                    font.family: "monospace"
                }
            }
            ProgressBar { Layout.fillWidth: true; indeterminate: true }
        }
    }
    Button {
        id: transcribeButton
        visible: !section.page.isTranscribing && !section.page.isTranscribed
        objectName: AppKeys.noteTranscribeButton
        Layout.fillWidth: true
        highlighted: true
        text: l10n.t.transcribeToText
        icon.source: ""
        contentItem: Item {
            implicitHeight: transcribeRow.implicitHeight
            Row {
                id: transcribeRow
                anchors.centerIn: parent
                spacing: AppTheme.spacingS
                Icon { name: "subtitles"; size: AppTheme.iconSizeDense; color: transcribeButton.Material.primaryHighlightedTextColor; anchors.verticalCenter: parent.verticalCenter }
                Label { text: l10n.t.transcribeToText; color: transcribeButton.Material.primaryHighlightedTextColor; font: transcribeButton.font; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        ToolTip.visible: hovered
        ToolTip.text: text
        Accessible.name: text
        onClicked: section.page.retranscribe()
    }
    Button {
        objectName: AppKeys.noteDeleteButton
        Layout.fillWidth: true
        flat: true
        text: l10n.t["delete"]
        ToolTip.visible: hovered
        ToolTip.text: text
        Accessible.name: text
        onClicked: section.page.deleteNote()
        contentItem: Label { text: parent.text; color: AppTheme.error; horizontalAlignment: Text.AlignHCenter }
        background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.transparent; border.width: 1; border.color: AppTheme.error }
    }
}
