import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The transcript: edited in place, copied, rewritten, transcribed again (with speaker
// labels where the engine gives them), with the engine that made it below.
ColumnLayout {
    id: section
    required property var page
    spacing: AppTheme.spacingS
    readonly property bool hasText: page.hasTranscript
    readonly property bool canRetranscribe: page.hasAudioPath && page.audioFileExists

    RowLayout {
        Layout.fillWidth: true
        Icon { name: "notes"; size: AppTheme.iconSizeDense; color: AppTheme.primary }
        Label {
            Layout.fillWidth: true
            text: l10n.t.transcript
            font.pixelSize: AppTheme.fontHeading
            font.bold: true
            color: AppTheme.textPrimary
            elide: Text.ElideRight
        }
        IconButton {
            visible: section.hasText && section.page.isEditingTranscript
            objectName: "note_transcript_save_button"
            iconName: "check"; iconColor: AppTheme.success; toolTip: l10n.t.save
            onClicked: section.page.saveTranscript()
        }
        IconButton {
            visible: section.hasText && section.page.isEditingTranscript
            iconName: "close"; toolTip: l10n.t.cancel
            onClicked: section.page.cancelTranscriptEdit()
        }
        IconButton {
            visible: section.hasText && !section.page.isEditingTranscript
            objectName: "note_transcript_edit_button"
            iconName: "edit"; toolTip: l10n.t.edit
            onClicked: section.page.startTranscriptEdit()
        }
        IconButton {
            visible: section.hasText && !section.page.isEditingTranscript
            iconName: "content_copy"; toolTip: l10n.t.copy
            onClicked: section.page.copyTranscript()
        }
        IconButton {
            visible: section.hasText && !section.page.isEditingTranscript
            enabled: !section.page.isRewriting
            iconName: "auto_fix_high"; iconColor: AppTheme.rewrite; toolTip: l10n.t.rewriteInStyle
            onClicked: section.page.rewrite()
        }
        IconButton {
            visible: section.hasText && !section.page.isEditingTranscript && section.canRetranscribe && section.page.speakersSupported
            iconName: "groups"; toolTip: l10n.t.retranscribeWithSpeakers
            onClicked: section.page.retranscribeWithSpeakers()
        }
        IconButton {
            visible: section.hasText && !section.page.isEditingTranscript && section.canRetranscribe
            objectName: "note_retranscribe_button"
            iconName: "refresh"; toolTip: l10n.t.refresh
            onClicked: section.page.retranscribe()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        radius: AppTheme.radiusCard
        color: AppTheme.card
        border.width: section.page.isEditingTranscript ? 2 : 1
        border.color: section.page.isEditingTranscript ? AppTheme.primary : AppTheme.divider
        implicitHeight: box.implicitHeight + 2 * AppTheme.spacingM
        ColumnLayout {
            id: box
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            ColumnLayout {
                visible: !section.hasText
                Layout.fillWidth: true
                Icon { Layout.alignment: Qt.AlignHCenter; name: "subtitles_off"; size: 40; color: AppTheme.textMuted }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: l10n.t.noTranscriptYet
                    color: AppTheme.textSecondary
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: l10n.t.useButtonBelowToTranscribe
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
            TextArea {
                visible: section.hasText && section.page.isEditingTranscript
                objectName: "note_transcript_field"
                Layout.fillWidth: true
                text: section.page.transcriptField
                placeholderText: l10n.t.editTranscript
                wrapMode: TextEdit.Wrap
                background: Item {}
                color: AppTheme.textPrimary
                onTextChanged: if (activeFocus) section.page.transcriptField = text
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            Label {
                visible: section.hasText && !section.page.isEditingTranscript
                objectName: "note_transcript_text"
                Layout.fillWidth: true
                text: section.page.transcript
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
                lineHeight: 1.5
                TapHandler { onDoubleTapped: section.page.startTranscriptEdit() }
            }
        }
    }
    ColumnLayout {
        visible: section.hasText && !section.page.isEditingTranscript
        Layout.fillWidth: true
        spacing: AppTheme.spacingXs
        RowLayout {
            visible: section.page.transcriptFooter.length > 0
            Layout.fillWidth: true
            Icon { name: "smart_toy"; size: 14; color: AppTheme.textMuted }
            Label {
                Layout.fillWidth: true
                text: section.page.transcriptFooter
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                elide: Text.ElideRight
            }
        }
        Label {
            Layout.fillWidth: true
            text: l10n.t.doubleClickToEdit
            color: AppTheme.textMuted
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }
}
