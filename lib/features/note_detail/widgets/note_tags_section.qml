import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The note's tags as removable chips; the model proposes more, the selector adds them.
ColumnLayout {
    id: section
    required property var page
    spacing: AppTheme.spacingS

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: l10n.t.tags
            font.pixelSize: AppTheme.fontHeading
            font.bold: true
            color: AppTheme.textPrimary
        }
        NoteSpinner {
            visible: section.page.isGeneratingTags
            running: visible
            Accessible.name: l10n.t.generateTags
        }
        IconButton {
            visible: !section.page.isGeneratingTags && section.page.hasTranscript
            iconName: "auto_awesome"; toolTip: l10n.t.generateTags
            onClicked: section.page.generateTags()
        }
        IconButton {
            objectName: "note_add_tags_button"
            iconName: "add"; toolTip: l10n.t.addTags
            onClicked: section.page.openTagSelector()
        }
    }
    Rectangle {
        Layout.fillWidth: true
        radius: AppTheme.radiusCard
        color: AppTheme.card
        border.width: 1
        border.color: AppTheme.divider
        implicitHeight: tagBox.implicitHeight + 2 * AppTheme.spacingM
        Item {
            id: tagBox
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            implicitHeight: section.page.tags.length === 0 ? emptyText.implicitHeight : chips.implicitHeight
            Label {
                id: emptyText
                visible: section.page.tags.length === 0
                width: parent.width
                text: l10n.t.tapToAddTags
                font.italic: true
                color: AppTheme.textMuted
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Button
                Accessible.name: l10n.t.addTags
                TapHandler { onTapped: section.page.openTagSelector() }
            }
            TagsList {
                id: chips
                width: parent.width
                tags: section.page.tags
                tappable: true
                chipPrefix: "note_tag_"
                onTagClicked: section.page.openTagSelector()
                onRemoveClicked: tag => section.page.removeTag(tag.id)
            }
        }
    }
}
