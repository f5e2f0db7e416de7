import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The dialogs of the data-transfer actions over a DataTransferController: progress, the
// restore confirmation, the web address, the import target and the restart. Each shows
// while the controller names it; answers go back through `transfer.answer(...)`.
Item {
    id: root
    required property var transfer
    readonly property string dialog: transfer.dialog

    // Progress: cannot be dismissed, so that nothing else starts meanwhile.
    Popup {
        id: progress
        objectName: "dataTransferProgress"
        parent: Overlay.overlay
        Material.theme: Material.Dark
        Material.accent: AppTheme.primary
        Material.background: AppTheme.sheet
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: root.transfer.loadingText.length > 0
        width: Math.min(420, parent ? parent.width - 2 * AppTheme.spacingXl : 420)
        padding: AppTheme.spacingXl
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        // Esc and the keys stay with this popup while it shows.
        PopupKeyboard { popup: progress }
        background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }
        readonly property bool measured: root.transfer.loadingProgress >= 0
        contentItem: ColumnLayout {
            spacing: AppTheme.spacingM
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingL
                BusyIndicator { running: progress.visible }
                Label {
                    objectName: "dataTransferProgressText"
                    Layout.fillWidth: true
                    text: root.transfer.loadingText
                    color: AppTheme.textPrimary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                }
            }
            // Runs without a value until the work knows how much there is.
            ProgressBar {
                objectName: "dataTransferProgressBar"
                Layout.fillWidth: true
                indeterminate: !progress.measured
                value: Math.max(0, root.transfer.loadingProgress)
                Accessible.name: root.transfer.loadingText
                Accessible.description: root.transfer.loadingPercent
            }
            RowLayout {
                Layout.fillWidth: true
                visible: root.transfer.loadingPercent.length > 0 || root.transfer.loadingAmount.length > 0
                spacing: AppTheme.spacingM
                Label {
                    objectName: "dataTransferProgressPercent"
                    text: root.transfer.loadingPercent
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "dataTransferProgressAmount"
                    text: root.transfer.loadingAmount
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                }
            }
            Button {
                objectName: "dataTransferProgressCancel"
                Layout.alignment: Qt.AlignRight
                visible: root.transfer.loadingCancellable
                flat: true
                text: l10n.t.cancel
                onClicked: root.transfer.cancelLoading()
            }
        }
    }

    ConfirmDialog {
        id: confirmImport
        objectName: "dataTransferConfirmImport"
        title: l10n.t.importDatabase
        message: l10n.t.importDatabaseWarning
        confirmText: l10n.t.importButton
        destructive: true
        onAnswered: (confirmed) => root.transfer.answer(confirmed)
        onDismissed: root.transfer.cancelDialog()
    }

    AppDialog {
        id: urlDialog
        objectName: "dataTransferUrlDialog"
        width: Math.min(480, parent ? parent.width - 2 * AppTheme.spacingXl : 480)
        title: l10n.t.importFromUrl
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        property bool answered: false
        onOpened: { answered = false; urlField.text = root.transfer.urlFieldText; urlField.forceActiveFocus() }
        onClosed: if (!answered) root.transfer.cancelDialog()
        function submit() { answered = true; close(); root.transfer.answer(urlField.text.trim()) }
        function cancel() { answered = true; close(); root.transfer.cancelDialog() }
        contentItem: ColumnLayout {
            spacing: AppTheme.spacingM
            Label {
                Layout.fillWidth: true
                text: l10n.t.importFromUrlDescription
                color: AppTheme.textSecondary
                wrapMode: Text.Wrap
            }
            TextField {
                id: urlField
                objectName: "dataTransferUrlField"
                Layout.fillWidth: true
                placeholderText: "https://example.com/quillora_backup.db"
                placeholderTextColor: AppTheme.textMuted
                leftPadding: linkIcon.width + AppTheme.spacingM
                inputMethodHints: Qt.ImhUrlCharactersOnly
                selectByMouse: true
                Accessible.name: l10n.t.importFromUrl
                onAccepted: urlDialog.submit()
                background: Rectangle {
                    radius: AppTheme.radiusField
                    color: AppTheme.field
                    border.width: root.transfer.urlErrorLine.length > 0 || urlField.activeFocus ? 2 : 0
                    border.color: root.transfer.urlErrorLine.length > 0 ? AppTheme.error : AppTheme.primary
                }
                Icon {
                    id: linkIcon
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    name: "link"
                    size: AppTheme.iconSizeDense
                    color: AppTheme.textMuted
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: root.transfer.urlErrorLine.length > 0
                spacing: AppTheme.spacingS
                Icon { Layout.alignment: Qt.AlignTop; name: "error"; size: AppTheme.iconSizeDense; color: AppTheme.error }
                Label {
                    objectName: "dataTransferUrlError"
                    Layout.fillWidth: true
                    text: root.transfer.urlErrorLine
                    color: AppTheme.error
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                }
            }
        }
        footer: RowLayout {
            spacing: AppTheme.spacingS
            Item { Layout.fillWidth: true }
            Button {
                objectName: "dataTransferUrlCancel"
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.cancel
                flat: true
                onClicked: urlDialog.cancel()
            }
            Button {
                objectName: "dataTransferUrlDownload"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.download
                highlighted: true
                onClicked: urlDialog.submit()
            }
        }
    }

    AppDialog {
        id: targetDialog
        objectName: "dataTransferImportTarget"
        width: Math.min(480, parent ? parent.width - 2 * AppTheme.spacingXl : 480)
        title: l10n.t.importProject
        property bool answered: false
        property string selected: ""
        onOpened: { answered = false; selected = "" }
        onClosed: if (!answered) root.transfer.cancelDialog()
        function finish(value) { answered = true; close(); root.transfer.answer(value) }
        contentItem: Flickable {
            // Long project lists scroll inside the dialog instead of leaving the window.
            implicitHeight: Math.min(targetColumn.implicitHeight,
                                     (targetDialog.parent ? targetDialog.parent.height : 800) * 0.6)
            Accessible.name: l10n.t.importProject
            contentHeight: targetColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: targetColumn
                width: parent.width
                spacing: AppTheme.spacingS
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: archiveRow.implicitHeight + 2 * AppTheme.spacingM
                    radius: AppTheme.radiusField
                    color: AppTheme.card
                    Accessible.name: root.transfer.importArchive.name || ""
                    Accessible.description: root.transfer.importArchive.notesLine || ""
                    RowLayout {
                        id: archiveRow
                        anchors.fill: parent
                        anchors.margins: AppTheme.spacingM
                        spacing: AppTheme.spacingM
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 20
                            color: AppTheme.alpha(AppTheme.primary, 0.2)
                            Label {
                                anchors.centerIn: parent
                                text: root.transfer.importArchive.avatar || ""
                                color: AppTheme.primary
                                font.pixelSize: AppTheme.fontHeading
                                font.bold: true
                                font.family: text === "📁" ? AppTheme.emojiFont : Qt.application.font.family
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                objectName: "dataTransferArchiveName"
                                Layout.fillWidth: true
                                text: root.transfer.importArchive.name || ""
                                color: AppTheme.textPrimary
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: root.transfer.importArchive.notesLine || ""
                                color: AppTheme.textMuted
                                font.pixelSize: AppTheme.fontCaption
                            }
                        }
                    }
                }
                Label {
                    text: l10n.t.importTargetLabel
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontCaption
                }
                RadioDelegate {
                    objectName: "dataTransferTargetNew"
                    Layout.fillWidth: true
                    checked: targetDialog.selected === ""
                    text: l10n.t.importAsNewProject
                    onClicked: targetDialog.selected = ""
                    contentItem: ColumnLayout {
                        spacing: 0
                        Label { Layout.fillWidth: true; text: l10n.t.importAsNewProject; color: AppTheme.textPrimary; wrapMode: Text.Wrap }
                        Label { Layout.fillWidth: true; text: l10n.t.importAsNewProjectDesc; color: AppTheme.textMuted; font.pixelSize: AppTheme.fontCaption; wrapMode: Text.Wrap }
                    }
                }
                Rectangle {
                    visible: root.transfer.importProjects.length > 0
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: AppTheme.divider
                }
                Label {
                    visible: root.transfer.importProjects.length > 0
                    text: l10n.t.importToExistingProject
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontCaption
                }
                Repeater {
                    model: root.transfer.importProjects
                    RadioDelegate {
                        required property var modelData
                        objectName: "dataTransferTarget_" + modelData.id
                        Layout.fillWidth: true
                        checked: targetDialog.selected === modelData.id
                        text: modelData.name
                        onClicked: targetDialog.selected = modelData.id
                        contentItem: RowLayout {
                            spacing: AppTheme.spacingS
                            EmojiText { text: modelData.icon; size: 18 }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 0
                                Label { Layout.fillWidth: true; text: modelData.name; color: AppTheme.textPrimary; elide: Text.ElideRight }
                                Label { Layout.fillWidth: true; text: modelData.notesLine; color: AppTheme.textMuted; font.pixelSize: AppTheme.fontCaption }
                            }
                        }
                    }
                }
            }
        }
        footer: RowLayout {
            spacing: AppTheme.spacingS
            Item { Layout.fillWidth: true }
            Button {
                objectName: "dataTransferTargetCancel"
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.cancel
                flat: true
                onClicked: { targetDialog.answered = true; targetDialog.close(); root.transfer.cancelDialog() }
            }
            Button {
                objectName: "dataTransferTargetImport"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.importButton
                highlighted: true
                onClicked: targetDialog.finish(targetDialog.selected)
            }
        }
    }

    AppDialog {
        id: restartDialog
        objectName: "dataTransferRestart"
        width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
        closePolicy: Popup.NoAutoClose
        title: l10n.t.importSuccess
        contentItem: ColumnLayout {
            Label {
                Layout.fillWidth: true
                text: l10n.t.importSuccessRestart
                color: AppTheme.textSecondary
                wrapMode: Text.Wrap
            }
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "dataTransferRestartNow"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.restartNow
                highlighted: true
                onClicked: { restartDialog.close(); root.transfer.restartNow() }
            }
        }
    }

    onDialogChanged: {
        if (dialog === "confirmImport") confirmImport.ask()
        else if (dialog === "url") urlDialog.open()
        else if (dialog === "importTarget") targetDialog.open()
        else if (dialog === "restart") restartDialog.open()
        if (dialog !== "url" && urlDialog.opened) { urlDialog.answered = true; urlDialog.close() }
    }
}
