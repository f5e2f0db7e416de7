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
                onClicked: createDialog.ask("")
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
            model: page.controller.tiles
            delegate: Column {
                id: row
                required property var modelData
                required property int index
                width: list.width
                spacing: AppTheme.spacingS

                SectionHeader {
                    width: parent.width
                    visible: row.modelData.kind === "project" && (row.index === 0 || list.model[row.index - 1].kind !== "project")
                    text: l10n.t.projects + "  " + page.controller.userProjectCount
                }

                Rectangle {
                    objectName: "tile_" + (row.modelData.id || "all")
                    x: AppTheme.spacingL
                    width: parent.width - 2 * AppTheme.spacingL
                    height: 60
                    radius: AppTheme.radiusCard
                    readonly property color accent: row.modelData.color
                    color: row.modelData.highlighted ? AppTheme.alpha(accent, 0.15) : AppTheme.card
                    border.width: row.modelData.highlighted ? 2 : 0
                    border.color: accent

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: AppTheme.spacingM
                        anchors.rightMargin: AppTheme.spacingS
                        spacing: AppTheme.spacingM
                        Rectangle {
                            width: 40; height: 40
                            radius: AppTheme.radiusField
                            color: AppTheme.alpha(parent.parent.accent, 0.2)
                            EmojiText { anchors.centerIn: parent; text: row.modelData.icon; size: 20 }
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.name
                            elide: Text.ElideRight
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontHeading
                            font.bold: row.modelData.highlighted
                        }
                        Icon {
                            visible: row.modelData.locked === true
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
                                text: row.modelData.count
                                color: AppTheme.textPrimary
                                font.pixelSize: AppTheme.fontCaption
                            }
                        }
                        Icon {
                            visible: row.modelData.kind !== "project"
                            name: "chevron_right"
                            color: AppTheme.textMuted
                        }
                        IconButton {
                            visible: row.modelData.kind === "project"
                            iconName: "more_vert"
                            toolTip: row.modelData.name
                            onClicked: page.openOptions(row.modelData)
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        z: -1
                        acceptedButtons: Qt.LeftButton
                        onClicked: if (page.navigator) page.navigator.back(row.modelData.result)
                        onPressAndHold: {
                            if (row.modelData.kind === "project") page.openOptions(row.modelData)
                            else if (row.modelData.kind === "trash" && row.modelData.count >= 1) trashSheet.open()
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

    RoundButton {
        objectName: "projectsRecordButton"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: AppTheme.spacingXl
        width: 64; height: 64
        highlighted: true
        Accessible.name: l10n.t.record
        Icon { anchors.centerIn: parent; name: "mic"; color: AppTheme.onPrimary }
        onClicked: if (page.navigator) page.navigator.back({ action: "record" })
    }

    function openOptions(tile) { page.current = tile; options.open() }

    BottomSheet {
        id: options
        objectName: "projectOptions"
        title: page.current.icon + " " + page.current.name
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            text: page.current.count + " " + l10n.t.notes
                  + (page.current.synthesizedAt ? "\n" + l10n.tr("lastSynthesized", [page.current.synthesizedAt]) : "")
            color: AppTheme.textSecondary
        }
        ListTile {
            Layout.fillWidth: true
            iconName: "edit"
            title: l10n.t.edit
            onClicked: { options.close(); createDialog.ask(page.current.id) }
        }
        ListTile {
            Layout.fillWidth: true
            iconName: "psychology"
            iconColor: page.current.hasContext ? AppTheme.primary : AppTheme.textSecondary
            title: l10n.t.aiContext
            subtitle: page.current.hasContext ? l10n.tr("projectAiContextSetSubtitle", [page.current.context.length])
                                              : l10n.t.projectAiContextEmptySubtitle
            onClicked: { options.close(); contextDialog.ask(page.current.context || "") }
        }
        ListTile {
            Layout.fillWidth: true
            visible: page.current.hasSynthesis === true
            iconName: "article"
            title: l10n.t.viewSynthesis
            onClicked: { options.close(); page.controller.viewSynthesis(page.current.id) }
        }
        ListTile {
            Layout.fillWidth: true
            iconName: "auto_awesome"
            title: page.current.hasSynthesis ? l10n.t.regenerateSynthesis : l10n.t.synthesizeProject
            onClicked: { options.close(); page.controller.synthesize(page.current.id) }
        }
        ListTile {
            objectName: "lockEntry"
            Layout.fillWidth: true
            iconName: page.current.locked ? "lock_open" : "lock"
            title: page.current.locked ? l10n.t.vaultRemoveLock : l10n.t.vaultLockProject
            onClicked: {
                options.close()
                if (page.current.locked) removeLockDialog.ask()
                else page.controller.lockProject(page.current.id)
            }
        }
        ListTile {
            Layout.fillWidth: true
            iconName: "text_snippet"
            title: l10n.t.shareAsText
            subtitle: l10n.t.shareAsTextDesc
            onClicked: { options.close(); page.controller.shareAsText(page.current.id) }
        }
        ListTile {
            Layout.fillWidth: true
            iconName: "folder_zip"
            title: l10n.t.exportAsZip
            subtitle: l10n.t.exportAsZipDesc
            onClicked: { options.close(); includeAudio.checked = false; zipDialog.ask() }
        }
        ListTile {
            Layout.fillWidth: true
            iconName: "delete"
            destructive: true
            title: l10n.t.delete
            onClicked: { options.close(); deleteDialog.ask() }
        }
    }

    BottomSheet {
        id: trashSheet
        title: "🗑️ " + l10n.t.trash
        ListTile {
            Layout.fillWidth: true
            iconName: "delete_forever"
            destructive: true
            title: l10n.t.emptyTrash
            subtitle: l10n.tr("trashedNotesCount", [page.controller.trashCount])
            onClicked: { trashSheet.close(); emptyTrashDialog.ask() }
        }
    }

    TextInputDialog {
        id: createDialog
        property string editing: ""
        function ask(id) {
            editing = id
            const p = id ? page.controller.project(id) : null
            title = id ? l10n.t.editProject : l10n.t.newProject
            confirmText = id ? l10n.t.save : l10n.t.create
            placeholder = l10n.t.projectName
            open()
            text = p ? p.name : ""
        }
        onSubmitted: value => {
            if (editing) {
                const p = page.controller.project(editing)
                page.controller.editProject(editing, value, p.icon, p.colorText)
            } else {
                page.controller.createProject(value, page.controller.iconChoices[0], page.controller.colorChoices[0])
            }
        }
    }
    TextInputDialog {
        id: contextDialog
        function ask(initial) { text = initial; open() }
        title: l10n.t.aiContext
        message: l10n.t.aiContextHelpText + "\n" + l10n.t.aiContextExamples
        placeholder: l10n.t.editContextPlaceholder
        confirmText: l10n.t.save
        multiline: true
        allowEmpty: true
        onSubmitted: value => page.controller.saveContext(page.current.id, value)
    }
    ConfirmDialog {
        id: deleteDialog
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
        onAnswered: yes => { if (yes) page.controller.removeLock(page.current.id) }
    }
    ConfirmDialog {
        id: emptyTrashDialog
        title: l10n.t.emptyTrash
        message: l10n.tr("emptyTrashConfirm", [page.controller.trashCount])
        confirmText: l10n.t.delete
        destructive: true
        onAnswered: yes => { if (yes) page.controller.emptyTrash() }
    }
    ConfirmDialog {
        id: zipDialog
        title: l10n.t.exportAsZip
        message: includeAudio.checked ? l10n.t.includeAudioFilesWarning : ""
        confirmText: l10n.t.export
        onAnswered: yes => { if (yes) page.controller.exportZip(page.current.id, includeAudio.checked) }
        CheckBox { id: includeAudio; text: l10n.t.includeAudioFiles }
    }

    VaultPasswordDialog {
        id: passwordDialog
        onFinished: password => page.controller.providePassword(password)
        onCancelled: page.controller.providePassword("")
    }

    Popup {
        id: busy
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
        function onPasswordNeeded(mode) { passwordDialog.ask(mode === "setup" ? VaultPasswordForm.Setup : VaultPasswordForm.Unlock) }
        function onBusyStarted(text) { busy.text = text; busy.open() }
        function onBusyEnded() { busy.close() }
        function onOpenNote(noteId) { if (page.navigator) page.navigator.push("noteDetail", { noteId: noteId }) }
    }
}
