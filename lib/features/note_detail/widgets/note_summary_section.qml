import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The summary: made by a model on demand, edited in place, copied.
ColumnLayout {
    id: section
    required property var page
    spacing: AppTheme.spacingS
    readonly property bool hasSummary: page.hasSummary

    RowLayout {
        Layout.fillWidth: true
        Icon { name: "auto_awesome"; size: AppTheme.iconSizeDense; color: AppTheme.primary }
        Label {
            Layout.fillWidth: true
            text: l10n.t.aiSummarization
            font.pixelSize: AppTheme.fontHeading
            font.bold: true
            color: AppTheme.textPrimary
            elide: Text.ElideRight
        }
        IconButton {
            visible: section.hasSummary && !section.page.isSummarizing && section.page.isEditingSummary
            objectName: "note_summary_save_button"
            iconName: "check"; iconColor: AppTheme.success; toolTip: l10n.t.save
            onClicked: section.page.saveSummary()
        }
        IconButton {
            visible: section.hasSummary && !section.page.isSummarizing && section.page.isEditingSummary
            iconName: "close"; toolTip: l10n.t.cancel
            onClicked: section.page.cancelSummaryEdit()
        }
        IconButton {
            visible: section.hasSummary && !section.page.isSummarizing && !section.page.isEditingSummary
            objectName: "note_summary_edit_button"
            iconName: "edit"; toolTip: l10n.t.edit
            onClicked: section.page.startSummaryEdit()
        }
        IconButton {
            visible: section.hasSummary && !section.page.isSummarizing && !section.page.isEditingSummary
            iconName: "content_copy"; toolTip: l10n.t.copy
            onClicked: section.page.copySummary()
        }
        IconButton {
            visible: section.hasSummary && !section.page.isSummarizing && !section.page.isEditingSummary
            iconName: "refresh"; toolTip: l10n.t.refresh
            onClicked: section.page.summarize()
        }
        IconButton {
            visible: !section.hasSummary && section.page.hasTranscript && !section.page.isSummarizing
            iconName: "auto_awesome"; toolTip: l10n.t.summarize
            onClicked: section.page.summarize()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        radius: AppTheme.radiusCard
        color: section.hasSummary ? AppTheme.alpha(AppTheme.primary, 0.08) : AppTheme.card
        border.width: section.page.isEditingSummary ? 2 : 1
        border.color: section.page.isEditingSummary ? AppTheme.primary : AppTheme.divider
        implicitHeight: box.implicitHeight + 2 * AppTheme.spacingM
        ColumnLayout {
            id: box
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            RowLayout {
                visible: section.page.isSummarizing
                NoteSpinner { running: parent.visible }
                Label { text: l10n.t.generatingSummary; color: AppTheme.textSecondary; Accessible.role: Accessible.AlertMessage }
            }
            Icon {
                objectName: "note_summary_empty_icon"
                visible: !section.page.isSummarizing && !section.hasSummary
                Layout.alignment: Qt.AlignHCenter
                name: "auto_awesome"
                color: AppTheme.textMuted
            }
            Label {
                visible: !section.page.isSummarizing && !section.hasSummary
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: section.page.hasTranscript ? l10n.t.tapToSummarize : l10n.t.transcribeFirstToSummarize
                font.italic: true
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
            }
            TextArea {
                id: summaryField
                visible: !section.page.isSummarizing && section.hasSummary && section.page.isEditingSummary
                objectName: "note_summary_field"
                Layout.fillWidth: true
                text: section.page.summaryField
                wrapMode: TextEdit.Wrap
                background: Item {}
                color: AppTheme.textPrimary
                onTextChanged: if (activeFocus) section.page.summaryField = text
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            Label {
                visible: !section.page.isSummarizing && section.hasSummary && !section.page.isEditingSummary
                objectName: "note_summary_text"
                Layout.fillWidth: true
                text: section.page.summary
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
                lineHeight: 1.3
                Accessible.role: Accessible.StaticText
                TapHandler { onDoubleTapped: section.page.startSummaryEdit() }
            }
        }
    }
    Button {
        visible: !section.hasSummary && section.page.hasTranscript && !section.page.isSummarizing
        objectName: "note_summarize_button"
        Layout.fillWidth: true
        text: l10n.t.summarize
        onClicked: section.page.summarize()
    }
}
