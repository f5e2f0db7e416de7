import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Searching, ticking and creating tags for the note. "Done" hands the ticks and a typed
// name not yet created to the page, which closes the dialog once they are stored; any
// other way out lets the page take back the tags made in the dialog.
Dialog {
    id: dialog
    required property var page
    property var allTags: []
    property var selectedIds: []
    property string search: ""
    objectName: "tag_selector_dialog"

    // Set by the page's close request after "Done" went through.
    property bool finished: false

    // Also refills the open dialog after a tag was made in it.
    function show(tags, ids) { allTags = tags; selectedIds = ids.slice(); searchField.text = ""; open() }
    function finish() { finished = true; close() }
    onOpened: finished = false
    onClosed: if (!finished) page.cancelTagSelector()
    readonly property var filtered: {
        var list = allTags.slice().sort(function (a, b) {
            if (a.usageCount !== b.usageCount) return b.usageCount - a.usageCount
            return a.name.toLowerCase() < b.name.toLowerCase() ? -1 : (a.name.toLowerCase() > b.name.toLowerCase() ? 1 : 0)
        })
        var needle = search.toLowerCase()
        return needle.length === 0 ? list : list.filter(function (t) { return t.name.toLowerCase().indexOf(needle) >= 0 })
    }
    readonly property bool canCreate: {
        var name = search.trim().toLowerCase()
        if (name.length === 0) return false
        for (var i = 0; i < allTags.length; ++i) if (allTags[i].name.toLowerCase() === name) return false
        return true
    }
    function toggle(id) {
        var i = selectedIds.indexOf(id)
        var next = selectedIds.slice()
        if (i >= 0) next.splice(i, 1); else next.push(id)
        selectedIds = next
    }

    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.sheet
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(400, parent ? parent.width - 2 * AppTheme.spacingXl : 400)
    height: Math.min(500, parent ? parent.height - 2 * AppTheme.spacingXl : 500)
    title: "Tags"

    ColumnLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingS
        TextField {
            id: searchField
            objectName: "tag_selector_search"
            Layout.fillWidth: true
            placeholderText: "Search or create tag..."
            onTextChanged: dialog.search = text
            onAccepted: if (dialog.canCreate) dialog.page.createTagFromSelector(dialog.search, dialog.selectedIds)
        }
        ItemDelegate {
            visible: dialog.canCreate
            objectName: "tag_selector_create"
            Layout.fillWidth: true
            text: "Create \"" + dialog.search + "\""
            onClicked: dialog.page.createTagFromSelector(dialog.search, dialog.selectedIds)
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: dialog.filtered
            delegate: ItemDelegate {
                required property var modelData
                width: ListView.view.width
                objectName: "tag_selector_row_" + modelData.name
                onClicked: dialog.toggle(modelData.id)
                contentItem: RowLayout {
                    Rectangle { width: 10; height: 10; radius: 5; color: modelData.color }
                    Label { Layout.fillWidth: true; text: modelData.name; color: AppTheme.textPrimary; elide: Text.ElideRight }
                    Icon {
                        name: dialog.selectedIds.indexOf(modelData.id) >= 0 ? "check_circle" : "radio_button_unchecked"
                        size: 20
                        color: dialog.selectedIds.indexOf(modelData.id) >= 0 ? AppTheme.primary : AppTheme.textMuted
                    }
                }
            }
            Label {
                anchors.centerIn: parent
                visible: dialog.filtered.length === 0
                text: dialog.search.length > 0 ? "No matching tags" : "No tags yet"
                color: AppTheme.textMuted
            }
        }
    }
    footer: DialogButtonBox {
        Button { text: l10n.t.cancel; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            objectName: "tag_selector_done"
            text: l10n.t.done
            highlighted: true
            // Not an accepting role: the dialog stays open until the page has stored it all.
            onClicked: dialog.page.finishTagSelector(dialog.selectedIds, dialog.search)
        }
    }
}
