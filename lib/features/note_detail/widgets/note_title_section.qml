import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The note's title: a heading with a rename button, or while editing a one-line field
// that Enter saves. `page` is the NoteDetailPageController.
RowLayout {
    id: section
    required property var page
    spacing: AppTheme.spacingS

    NoteSpinner {
        objectName: "note_title_spinner"
        visible: section.page.titleBusy && !section.page.isEditing
        running: visible
        implicitWidth: 20
        implicitHeight: 20
    }
    Label {
        visible: !section.page.isEditing
        objectName: "note_title_text"
        Layout.fillWidth: true
        // A wrapping text laid out first at a narrow width can keep a two-line box after it
        // widens: drawn in the middle of its box, the title stays level with its button.
        verticalAlignment: Text.AlignVCenter
        text: section.page.displayTitle
        font.pixelSize: AppTheme.fontTitle
        font.bold: true
        color: AppTheme.textPrimary
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }
    IconButton {
        visible: !section.page.isEditing
        objectName: "note_title_edit_button"
        iconName: "edit"
        toolTip: l10n.t.rename
        onClicked: { section.page.startTitleEdit(); titleField.forceActiveFocus() }
    }
    TextField {
        id: titleField
        visible: section.page.isEditing
        objectName: "note_title_field"
        Layout.fillWidth: true
        text: section.page.titleField
        placeholderText: section.page.displayTitle
        font.pixelSize: AppTheme.fontTitle
        background: Item {}
        color: AppTheme.textPrimary
        onTextEdited: section.page.titleField = text
        onAccepted: section.page.saveTitle()
        onVisibleChanged: if (visible) forceActiveFocus()
        Accessible.name: l10n.t.rename
        Accessible.description: text.length > 0 ? text : section.page.displayTitle
    }
    IconButton {
        visible: section.page.isEditing
        objectName: "note_title_save_button"
        iconName: "check"
        iconColor: AppTheme.success
        toolTip: l10n.t.save
        onClicked: section.page.saveTitle()
    }
    IconButton {
        visible: section.page.isEditing
        iconName: "close"
        toolTip: l10n.t.cancel
        onClicked: section.page.cancelTitleEdit()
    }
}
