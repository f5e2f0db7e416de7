import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The projects page: the system lists and the user's projects with their counts; a tap
// answers the chosen list, the options sheet manages a project.
Rectangle {
    id: page
    objectName: "projectsScreen"
    required property var controller
    property var navigator
    color: AppTheme.screenBackground

    property var current: ({})   // the project whose options are open

    Component.onCompleted: controller.reload()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader {
            Layout.fillWidth: true
            title: l10n.t.projects
            showBack: true
            onBackClicked: if (page.navigator) page.navigator.back()
            IconButton {
                objectName: "newProjectButton"
                iconName: "add"
                toolTip: l10n.t.newProject
                onClicked: { page.current = ({}); editDialog.ask(null) }
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingXl
            visible: page.controller.loading
            running: visible
        }

        ListView {
            id: list
            objectName: "projectTiles"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.controller.loading
            clip: true
            spacing: AppTheme.spacingS
            topMargin: AppTheme.spacingL
            bottomMargin: 96
            reuseItems: true
            model: page.controller.tileRows
            delegate: Column {
                id: tileRow
                required property var row
                required property int index
                readonly property var modelData: tileRow.row
                width: list.width
                spacing: AppTheme.spacingS

                SectionHeader {
                    width: parent.width
                    visible: tileRow.modelData.kind === "project" && (tileRow.index === 0 || page.controller.tileRows.at(tileRow.index - 1).kind !== "project")
                    text: l10n.t.projects + "  " + page.controller.userProjectCount
                }

                Rectangle {
                    objectName: "tile_" + (tileRow.modelData.id || "all")
                    x: AppTheme.spacingL
                    width: parent.width - 2 * AppTheme.spacingL
                    height: 60
                    radius: AppTheme.radiusCard
                    readonly property color accent: tileRow.modelData.color
                    Accessible.role: Accessible.Button
                    Accessible.name: tileRow.modelData.name + ", " + tileRow.modelData.count
                    color: tileRow.modelData.highlighted ? AppTheme.alpha(accent, 0.15) : AppTheme.card
                    border.width: tileRow.modelData.highlighted || activeFocus ? 2 : 0
                    border.color: activeFocus && !tileRow.modelData.highlighted ? AppTheme.textSecondary : accent
                    activeFocusOnTab: true
                    Keys.onReturnPressed: if (page.navigator) page.navigator.back(tileRow.modelData.result)
                    Keys.onEnterPressed: if (page.navigator) page.navigator.back(tileRow.modelData.result)
                    Keys.onMenuPressed: if (tileRow.modelData.kind === "project") page.openOptions(tileRow.modelData)

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: AppTheme.spacingM
                        anchors.rightMargin: AppTheme.spacingS
                        spacing: AppTheme.spacingM
                        Rectangle {
                            width: 40; height: 40
                            radius: AppTheme.radiusField
                            color: AppTheme.alpha(parent.parent.accent, 0.2)
                            EmojiText { anchors.centerIn: parent; text: tileRow.modelData.icon; size: 20 }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: tileRow.modelData.name
                            elide: Text.ElideRight
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontHeading
                            font.bold: tileRow.modelData.highlighted
                        }
                        Icon {
                            objectName: "tileLock_" + tileRow.modelData.id
                            visible: tileRow.modelData.locked === true
                            name: "lock"
                            size: AppTheme.iconSizeDense
                            color: AppTheme.warning
                        }
                        Rectangle {
                            radius: height / 2
                            height: 24
                            width: Math.max(24, countLabel.implicitWidth + AppTheme.spacingM)
                            color: AppTheme.alpha(parent.parent.accent, 0.25)
                            Label {
                                id: countLabel
                                anchors.centerIn: parent
                                text: tileRow.modelData.count
                                color: AppTheme.textPrimary
                                font.pixelSize: AppTheme.fontCaption
                            }
                        }
                        Icon {
                            visible: tileRow.modelData.kind !== "project"
                            name: "chevron_right"
                            color: AppTheme.textMuted
                        }
                        IconButton {
                            objectName: "tileMore_" + tileRow.modelData.id
                            visible: tileRow.modelData.kind === "project"
                            iconName: "more_vert"
                            toolTip: tileRow.modelData.name
                            onClicked: page.openOptions(tileRow.modelData)
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        acceptedButtons: Qt.LeftButton
                        onClicked: if (page.navigator) page.navigator.back(tileRow.modelData.result)
                        onPressAndHold: {
                            if (tileRow.modelData.kind === "project") page.openOptions(tileRow.modelData)
                            else if (tileRow.modelData.kind === "trash" && tileRow.modelData.count >= 1) trashSheet.open()
                        }
                    }
                }
            }
            footer: EmptyState {
                width: list.width
                visible: !page.controller.loading && page.controller.userProjectCount === 0
                height: visible ? implicitHeight : 0
                iconName: "folder_open"
                title: l10n.t.noProjects
                text: l10n.t.createProjectHint
            }
        }
    }

    MiniRecordButton {
        objectName: "projectsRecordButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingXl
        width: 56; height: 56
        onClicked: if (page.navigator) page.navigator.back({ action: "record" })
    }

    function openOptions(tile) { page.current = tile; options.project = tile; options.open() }

    ProjectOptionsSheet {
        id: options
        onEditRequested: editDialog.ask(page.current)
        onContextRequested: contextDialog.ask(page.current.context || "")
        onViewSynthesisRequested: page.controller.viewSynthesis(page.current.id)
        onSynthesisRequested: page.controller.synthesize(page.current.id)
        onLockRequested: {
            if (page.current.locked) removeLockDialog.ask()
            else page.controller.lockProject(page.current.id)
        }
        onExportRequested: { exportSheet.project = page.current; exportSheet.open() }
        onDeleteRequested: deleteDialog.ask()
    }
    ProjectExportSheet {
        id: exportSheet
        onTextRequested: page.controller.shareAsText(page.current.id)
        onArchiveRequested: zipDialog.askFresh()
    }
    ProjectZipDialog {
        id: zipDialog
        onExportRequested: includeAudio => page.controller.exportZip(page.current.id, includeAudio)
    }

    BottomSheet {
        id: trashSheet
        objectName: "trashOptions"
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingXl
            Layout.rightMargin: AppTheme.spacingXl
            Layout.bottomMargin: AppTheme.spacingM
            spacing: AppTheme.spacingM
            EmojiText { text: "🗑️"; size: 32 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.trash
                    font.bold: true
                    font.pixelSize: AppTheme.fontHeading
                    color: AppTheme.textPrimary
                    Accessible.role: Accessible.Heading
                }
                Label {
                    Layout.fillWidth: true
                    text: l10n.tr("trashedNotesCount", [page.controller.trashCount])
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontCaption
                }
            }
        }
        ListTile {
            objectName: "emptyTrashEntry"
            Layout.fillWidth: true
            iconName: "delete_forever"
            destructive: true
            title: l10n.t.emptyTrash
            onClicked: { trashSheet.close(); emptyTrashDialog.ask() }
        }
    }

    ProjectEditDialog {
        id: editDialog
        iconChoices: page.controller.iconChoices
        colorChoices: page.controller.colorChoices
        onSubmitted: (name, icon, color) => {
            if (editing) page.controller.editProject(page.current.id, name, icon, color)
            else page.controller.createProject(name, icon, color)
        }
    }
    ProjectContextDialog {
        id: contextDialog
        onSaved: text => page.controller.saveContext(page.current.id, text)
        onCleared: page.controller.clearContext(page.current.id)
    }
    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteProjectDialog"
        title: l10n.t.deleteProject
        message: l10n.tr("deleteProjectConfirm", [page.current.name || "", page.current.count || 0])
        confirmText: l10n.t.delete
        destructive: true
        onAnswered: yes => { if (yes) page.controller.deleteProject(page.current.id) }
    }
    ConfirmDialog {
        id: removeLockDialog
        objectName: "removeLockDialog"
        title: l10n.t.vaultRemoveLock
        message: l10n.t.vaultRemoveLockConfirm
        confirmText: l10n.t.vaultRemoveLock
        confirmColor: AppTheme.warning
        onAnswered: yes => { if (yes) page.controller.removeLock(page.current.id) }
    }
    ConfirmDialog {
        id: emptyTrashDialog
        objectName: "emptyTrashDialog"
        title: l10n.t.emptyTrash
        message: l10n.tr("emptyTrashConfirm", [page.controller.trashCount])
        confirmText: l10n.t.delete
        destructive: true
        onAnswered: yes => { if (yes) page.controller.emptyTrash() }
    }

    VaultPasswordDialog {
        id: passwordDialog
        prompt: page.controller ? page.controller.passwordPrompt : null
    }
    Connections {
        target: page.controller ? page.controller.passwordPrompt : null
        function onOpened(mode, alternative) { passwordDialog.askOffering(mode, alternative) }
    }

    Popup {
        id: busy
        PopupKeyboard { popup: busy }
        objectName: "projectsBusy"
        property string text
        modal: true
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: Overlay.overlay
        Material.theme: Material.Dark
        Material.background: AppTheme.sheet
        padding: AppTheme.spacingXl
        RowLayout {
            spacing: AppTheme.spacingL
            BusyIndicator { running: busy.visible }
            Label { text: busy.text; color: AppTheme.textPrimary }
        }
    }

    Connections {
        target: page.controller
        function onBusyStarted(text) { busy.text = text; busy.open() }
        function onBusyEnded() { busy.close() }
        function onOpenNote(noteId) { if (page.navigator) page.navigator.push("noteDetail", { noteId: noteId }) }
    }
}
