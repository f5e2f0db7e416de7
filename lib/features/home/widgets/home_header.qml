import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The home screen's top bar: the list's chip, tasks, the tag filter (when tags exist),
// the vault's lock (an open locked project), search, expand/collapse and the menu. In
// selection mode only the selection's own header.
Item {
    id: header
    objectName: "homeHeader"
    required property var controller   // HomeController
    required property var screen       // HomeScreenController
    property var parts                 // HomePageParts
    signal tagFilterClicked()

    implicitHeight: controller.isSelectionMode ? selectionHeader.implicitHeight : row.implicitHeight

    Loader {
        id: selectionHeader
        anchors.left: parent.left
        anchors.right: parent.right
        active: header.controller.isSelectionMode
        visible: active
        // Compiled the first time a selection starts, not with the screen.
        source: "qrc:/features/home/widgets/selection_mode_header.qml"
        onLoaded: {
            item.selectedCount = Qt.binding(() => header.controller.selectedCount)
            item.totalCount = Qt.binding(() => header.controller.noteCount)
        }
        Connections {
            target: selectionHeader.item
            function onBackClicked() { header.controller.clearSelection() }
            function onSelectAllClicked() { header.controller.selectAll() }
            function onDeselectAllClicked() { header.controller.clearSelection() }
        }
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        visible: !header.controller.isSelectionMode
        spacing: AppTheme.spacingXs

        ProjectSelectorChip {
            Layout.maximumWidth: Math.max(120, header.width - buttons.implicitWidth - AppTheme.spacingS)
            Layout.topMargin: AppTheme.spacingS
            Layout.bottomMargin: AppTheme.spacingS
            projectId: header.controller.currentProjectId
            projectName: header.controller.currentProjectName
            projectIcon: header.controller.currentProjectIcon
            noteCount: header.controller.noteCount
            onClicked: if (header.parts) header.parts.navigation.openProjects()
        }
        Item { Layout.fillWidth: true }
        RowLayout {
            id: buttons
            spacing: 0
            IconButton {
                objectName: "homeTasksButton"
                iconName: "task_alt"
                toolTip: l10n.t.tasks
                onClicked: if (header.parts) header.parts.navigation.openTasks()
                CountBadge { objectName: "homeTasksBadge"; count: header.controller.pendingTasksCount }
            }
            IconButton {
                objectName: "homeTagFilterButton"
                visible: header.controller.hasTags
                iconName: "label"
                iconColor: header.controller.selectedTagCount > 0 ? AppTheme.primary : AppTheme.textPrimary
                toolTip: l10n.t.filterByTags
                onClicked: header.tagFilterClicked()
                CountBadge { count: header.controller.selectedTagCount }
            }
            IconButton {
                objectName: "homeLockButton"
                visible: header.controller.isCurrentProjectLocked && header.controller.isVaultUnlocked
                iconName: "lock_open"
                toolTip: l10n.t.vaultLockProject
                onClicked: header.controller.lockVault()
            }
            IconButton {
                objectName: "homeSearchButton"
                iconName: header.controller.isSearching ? "close" : "search"
                iconColor: header.controller.isSearching ? AppTheme.primary : AppTheme.textPrimary
                toolTip: header.controller.isSearching ? l10n.t.cancel : l10n.t.search
                Accessible.checkable: true
                Accessible.checked: header.controller.isSearching
                onClicked: header.controller.toggleSearch()
            }
            IconButton {
                objectName: "homeExpandButton"
                visible: header.controller.noteCount > 0 && !header.controller.isSearching
                enabled: !header.screen.isRecording
                opacity: enabled ? 1 : 0.3
                iconName: "expand_more"
                toolTip: header.controller.notesExpanded ? l10n.t.collapse : l10n.t.expand
                // The chevron turns half a turn while the list is expanded.
                rotation: header.controller.notesExpanded ? 180 : 0
                Behavior on rotation { NumberAnimation { duration: 220 } }
                onClicked: header.controller.toggleNotesExpanded()
            }
            HomeOverflowMenu {
                menu: header.parts ? header.parts.menu : null
            }
        }
    }
}
