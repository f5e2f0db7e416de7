import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Searching, ticking and creating tags for the note. "Done" hands the ticks and a typed
// name not yet created to the page, which closes the dialog once they are stored; any
// other way out lets the page take back the tags made in the dialog. Enter is "Done".
AppDialog {
    id: dialog
    required property var page
    property var allTags: []
    property var selectedIds: []
    property string search: ""
    objectName: "tag_selector_dialog"

    // Set by the page's close request after "Done" went through.
    property bool finished: false
    // The page's last failure while the dialog is open (a tag not made, the ticks not
    // stored), said here too: the window's message bar lies below the dialog's shade.
    property string error: ""

    // Also refills the open dialog after a tag was made in it.
    function show(tags, ids) { allTags = tags; selectedIds = ids.slice(); searchField.text = ""; error = ""; open() }
    function finish() { finished = true; close() }
    onOpened: finished = false
    Connections {
        target: dialog.page
        enabled: dialog.visible
        function onMessage(text, kind) { if (kind === "error") dialog.error = text }
    }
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
    // The ticked tags in the order they were ticked, for the strip of chips.
    readonly property var selectedTags: {
        var byId = {}
        for (var i = 0; i < allTags.length; ++i) byId[allTags[i].id] = allTags[i]
        return selectedIds.filter(function (id) { return byId[id] !== undefined }).map(function (id) { return byId[id] })
    }
    function create() { page.createTagFromSelector(search, selectedIds) }
    function toggle(id) {
        var i = selectedIds.indexOf(id)
        var next = selectedIds.slice()
        if (i >= 0) next.splice(i, 1); else next.push(id)
        selectedIds = next
    }

    defaultButton: doneButton
    width: Math.min(400, parent ? parent.width - 2 * AppTheme.spacingXl : 400)
    // As tall as its tags need, up to the window's room; a long list scrolls.
    height: Math.min(implicitHeight, 500, parent ? parent.height - 2 * AppTheme.spacingXl : 500)

    header: RowLayout {
        spacing: AppTheme.spacingS
        Icon {
            Layout.leftMargin: AppTheme.spacingXl
            Layout.topMargin: AppTheme.spacingL
            name: "label"
            color: AppTheme.primary
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: AppTheme.spacingL
            text: l10n.t.tags
            font.pixelSize: AppTheme.fontTitle
            color: AppTheme.textPrimary
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
        IconButton {
            objectName: "tag_selector_close"
            Layout.rightMargin: AppTheme.spacingM
            Layout.topMargin: AppTheme.spacingM
            iconName: "close"
            toolTip: l10n.t.windowClose
            onClicked: dialog.close()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingS
        TextField {
            id: searchField
            objectName: "tag_selector_search"
            Layout.fillWidth: true
            placeholderText: l10n.t.searchOrCreateTag
            leftPadding: searchIcon.width + 2 * AppTheme.spacingS
            rightPadding: addButton.visible ? addButton.width + AppTheme.spacingXs : AppTheme.spacingS
            selectByMouse: true
            Accessible.name: l10n.t.searchOrCreateTag
            onTextChanged: { dialog.search = text; dialog.error = "" }
            Icon {
                id: searchIcon
                anchors.left: parent.left
                anchors.leftMargin: AppTheme.spacingS
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: AppTheme.iconSizeDense
                color: AppTheme.textMuted
            }
            IconButton {
                id: addButton
                objectName: "tag_selector_add"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: dialog.canCreate
                iconName: "add_circle"
                iconColor: AppTheme.primary
                toolTip: l10n.tr("createTagNamed", [dialog.search])
                onClicked: dialog.create()
            }
        }
        ItemDelegate {
            visible: dialog.canCreate
            objectName: "tag_selector_create"
            Layout.fillWidth: true
            onClicked: dialog.create()
            Accessible.name: label.text
            contentItem: RowLayout {
                spacing: AppTheme.spacingM
                Icon { name: "add"; size: AppTheme.iconSizeDense; color: AppTheme.primary }
                Label {
                    id: label
                    objectName: "tag_selector_create_label"
                    Layout.fillWidth: true
                    text: l10n.tr("createTagNamed", [dialog.search])
                    color: AppTheme.primary
                    elide: Text.ElideRight
                }
            }
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Room for the "no tags" line when nothing is listed.
            Layout.preferredHeight: Math.max(contentHeight, 3 * AppTheme.spacingXl)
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
                objectName: "tag_selector_empty"
                anchors.centerIn: parent
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                visible: dialog.filtered.length === 0
                text: dialog.search.length > 0 ? l10n.t.noMatchingTags : l10n.t.noTagsYet
                color: AppTheme.textMuted
            }
        }
        Label {
            objectName: "tag_selector_error"
            Layout.fillWidth: true
            visible: dialog.error.length > 0
            text: dialog.error
            color: AppTheme.error
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
        }
        // The ticked tags; a chip's close mark unticks its tag. At most three rows tall,
        // the rest scrolls.
        Flickable {
            objectName: "tag_selector_strip"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(strip.height, 3 * 30)
            visible: dialog.selectedTags.length > 0
            clip: true
            contentHeight: strip.height
            boundsBehavior: Flickable.StopAtBounds
            TagsList {
                id: strip
                width: parent.width
                tags: dialog.selectedTags
                compact: true
                chipPrefix: "tag_selector_chip_"
                onRemoveClicked: tag => dialog.toggle(tag.id)
            }
        }
    }
    footer: DialogButtonBox {
        // The frame's rounded corners show through.
        background: Item {}
        Button { text: l10n.t.cancel; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        Button {
            id: doneButton
            objectName: "tag_selector_done"
            text: l10n.t.done
            highlighted: true
            // Not an accepting role: the dialog stays open until the page has stored it all.
            onClicked: dialog.page.finishTagSelector(dialog.selectedIds, dialog.search)
        }
    }
}
