import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The offline-model picker, the two questions before a download and the progress dialog,
// over a WhisperModelDialogsController. Each shows while the controller names it.
Item {
    id: root
    required property var dialogs
    readonly property string dialog: dialogs.dialog

    Dialog {
        id: picker
        objectName: "whisperModelPicker"
        property string selected: ""
        property bool answered: false
        parent: Overlay.overlay
        Material.theme: Material.Dark
        Material.accent: AppTheme.primary
        Material.background: AppTheme.sheet
        anchors.centerIn: parent
        width: Math.min(500, parent ? parent.width - 2 * AppTheme.spacingXl : 500)
        height: Math.min(implicitHeight, parent ? parent.height - 2 * AppTheme.spacingXl : implicitHeight)
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: l10n.t.whisperModelPickerTitle
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }
        function finish(value) {
            answered = true
            close()
            root.dialogs.answer(value)
        }
        onOpened: answered = false
        onClosed: if (!answered) root.dialogs.answer(undefined)

        contentItem: Flickable {
            implicitHeight: pickerColumn.implicitHeight
            contentHeight: pickerColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: pickerColumn
                width: parent.width
                spacing: AppTheme.spacingS
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.whisperModelPickerHint
                    color: AppTheme.textSecondary
                    wrapMode: Text.Wrap
                }
                Repeater {
                    id: rows
                    model: []
                    delegate: AbstractButton {
                        id: row
                        required property var modelData
                        readonly property bool chosen: picker.selected === modelData.name
                        objectName: "whisperModelRow_" + modelData.name
                        Layout.fillWidth: true
                        implicitHeight: rowLayout.implicitHeight + 2 * AppTheme.spacingM
                        Accessible.name: modelData.label + " " + modelData.sizeLabel
                        onClicked: picker.selected = modelData.name
                        background: Rectangle {
                            radius: AppTheme.radiusField
                            color: row.chosen ? AppTheme.alpha(AppTheme.primary, 0.12) : AppTheme.card
                            border.width: row.chosen ? 2 : 1
                            border.color: row.chosen ? AppTheme.primary : AppTheme.divider
                        }
                        contentItem: RowLayout {
                            id: rowLayout
                            anchors.fill: parent
                            anchors.margins: AppTheme.spacingM
                            spacing: AppTheme.spacingS
                            RadioButton {
                                checked: row.chosen
                                onClicked: picker.selected = row.modelData.name
                                Accessible.name: row.modelData.label
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    spacing: AppTheme.spacingS
                                    Label {
                                        text: row.modelData.label
                                        color: AppTheme.textPrimary
                                        font.bold: true
                                    }
                                    Label {
                                        text: row.modelData.sizeLabel
                                        color: AppTheme.textMuted
                                        font.pixelSize: AppTheme.fontCaption
                                    }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: row.modelData.description
                                    color: AppTheme.textSecondary
                                    font.pixelSize: AppTheme.fontCaption
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "whisperModelPickerCancel"
                Layout.bottomMargin: AppTheme.spacingM
                flat: true
                text: l10n.t.cancel
                onClicked: picker.finish(undefined)
            }
            Button {
                objectName: "whisperModelPickerDownload"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                highlighted: true
                text: l10n.t.download
                onClicked: picker.finish(picker.selected)
            }
        }
    }

    // The mobile-data warning and the size confirmation: fixed Slovak texts.
    Dialog {
        id: question
        objectName: "whisperModelQuestion"
        property bool answered: false
        parent: Overlay.overlay
        Material.theme: Material.Dark
        Material.accent: AppTheme.primary
        Material.background: AppTheme.sheet
        anchors.centerIn: parent
        width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: root.dialogs.questionTitle
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }
        function finish(value) {
            answered = true
            close()
            root.dialogs.answer(value)
        }
        onOpened: answered = false
        onClosed: if (!answered) root.dialogs.answer(false)
        contentItem: Label {
            objectName: "whisperModelQuestionText"
            text: root.dialogs.questionText
            color: AppTheme.textSecondary
            wrapMode: Text.Wrap
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "whisperModelQuestionNo"
                Layout.bottomMargin: AppTheme.spacingM
                flat: true
                text: "Zrušiť"
                onClicked: question.finish(false)
            }
            Button {
                objectName: "whisperModelQuestionYes"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                highlighted: true
                text: root.dialog === "wifiWarning" ? "Pokračovať" : "Stiahnuť"
                onClicked: question.finish(true)
            }
        }
    }

    Dialog {
        id: progress
        objectName: "whisperModelProgress"
        parent: Overlay.overlay
        Material.theme: Material.Dark
        Material.accent: AppTheme.primary
        Material.background: AppTheme.sheet
        anchors.centerIn: parent
        width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
        modal: true
        closePolicy: Popup.NoAutoClose
        title: root.dialogs.progressTitle
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }
        readonly property bool failed: root.dialogs.error !== ""
        contentItem: ColumnLayout {
            spacing: AppTheme.spacingS
            ProgressBar {
                visible: !progress.failed
                Layout.fillWidth: true
                indeterminate: root.dialogs.fraction < 0
                value: Math.max(0, root.dialogs.fraction)
            }
            Label {
                objectName: "whisperModelProgressText"
                visible: !progress.failed
                Layout.fillWidth: true
                text: root.dialogs.progressText
                color: AppTheme.textPrimary
            }
            Label {
                visible: !progress.failed
                Layout.fillWidth: true
                text: "Prosím, nechaj aplikáciu otvorenú."
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "whisperModelProgressError"
                visible: progress.failed
                Layout.fillWidth: true
                text: "Sťahovanie zlyhalo:\n" + root.dialogs.error
                color: AppTheme.error
                wrapMode: Text.Wrap
            }
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "whisperModelProgressButton"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                flat: true
                enabled: progress.failed || !root.dialogs.cancelling
                text: progress.failed ? "Zavrieť" : (root.dialogs.cancelling ? "Ruším..." : "Zrušiť")
                onClicked: progress.failed ? root.dialogs.closeProgress() : root.dialogs.cancelDownload()
            }
        }
    }

    // Also when made while the controller already names a dialog.
    Component.onCompleted: follow()
    onDialogChanged: follow()
    function follow() {
        if (dialog === "picker") {
            const list = dialogs.pickerRows()
            rows.model = list
            for (const row of list)
                if (row.initial) picker.selected = row.name
            picker.open()
        } else if (dialog === "wifiWarning" || dialog === "confirm") {
            question.open()
        } else if (dialog === "progress") {
            progress.open()
        }
        if (dialog !== "progress" && progress.visible) progress.close()
        if (dialog !== "picker" && picker.visible) { picker.answered = true; picker.close() }
        if (dialog !== "wifiWarning" && dialog !== "confirm" && question.visible) { question.answered = true; question.close() }
    }
}
