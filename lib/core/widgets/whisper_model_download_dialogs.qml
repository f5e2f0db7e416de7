import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The offline model picker, the two questions before a download and the progress
// dialog, over a WhisperModelDownloadController. `pick()` (or the flow's own) opens the
// picker; a chosen model is recorded and fetched; `flow.finished(downloaded)` tells how
// it ended.
Item {
    id: root
    required property var flow

    function pick() { root.flow.pick() }

    Connections {
        target: root.flow
        function onPickerRequested() { picker.open() }
        // Opened and closed by hand: a popup's own close would undo a binding of `visible`.
        function onProgressChanged() {
            if (root.flow.progressOpen && !progress.visible) progress.open()
            else if (!root.flow.progressOpen && progress.visible) progress.close()
        }
        function onQuestionRequested(kind, title, text, confirmText, cancelText) {
            question.kind = kind
            question.title = title
            question.message = text
            question.confirmText = confirmText
            question.cancelText = cancelText
            question.ask()
        }
    }

    AppDialog {
        id: picker
        objectName: "whisperModelPicker"
        defaultButton: downloadButton
        // The arrows move the choice from model to model, as in any list of options.
        function moveChoice(step) {
            const rows = root.flow.pickerRows
            let at = 0
            for (let i = 0; i < rows.length; ++i) if (rows[i].model === root.flow.pickerSelection) at = i
            const next = Math.max(0, Math.min(rows.length - 1, at + step))
            if (rows.length > 0) root.flow.pickerSelection = rows[next].model
        }
        width: Math.min(480, parent ? parent.width - 2 * AppTheme.spacingXl : 480)
        // A short window scrolls the rows rather than pushing the buttons off screen.
        height: Math.min(implicitHeight, parent ? parent.height - 2 * AppTheme.spacingXl : implicitHeight)
        title: l10n.t.whisperModelPickerTitle
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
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
                    model: root.flow.pickerRows
                    Rectangle {
                        id: option
                        required property var modelData
                        readonly property bool chosen: root.flow.pickerSelection === modelData.model
                        objectName: "whisperPickerRow_" + modelData.model
                        Layout.fillWidth: true
                        Layout.maximumWidth: 420
                        implicitHeight: optionRow.implicitHeight + 2 * AppTheme.spacingS
                        radius: AppTheme.radiusField
                        color: chosen ? AppTheme.alpha(AppTheme.primary, 0.12) : AppTheme.field
                        border.color: chosen ? AppTheme.primary : AppTheme.divider
                        border.width: chosen ? 2 : 1
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.label
                        Accessible.checked: chosen
                        // The chosen model has the keyboard as the picker opens; the arrows
                        // choose another, Space the one Tab reached, Enter downloads it.
                        focus: chosen
                        activeFocusOnTab: true
                        Keys.onSpacePressed: root.flow.pickerSelection = option.modelData.model
                        Keys.onUpPressed: picker.moveChoice(-1)
                        Keys.onDownPressed: picker.moveChoice(1)
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: -3
                            radius: AppTheme.radiusField + 3
                            color: AppTheme.transparent
                            border.color: AppTheme.primary
                            border.width: 1
                            visible: option.activeFocus
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.flow.pickerSelection = option.modelData.model
                        }
                        RowLayout {
                            id: optionRow
                            anchors.fill: parent
                            anchors.margins: AppTheme.spacingS
                            spacing: AppTheme.spacingS
                            Icon {
                                name: option.chosen ? "radio_button_checked" : "radio_button_unchecked"
                                color: option.chosen ? AppTheme.primary : AppTheme.textMuted
                                size: AppTheme.iconSizeDense
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                RowLayout {
                                    spacing: AppTheme.spacingS
                                    Label { text: option.modelData.label; color: AppTheme.textPrimary; font.bold: true }
                                    Label { text: option.modelData.size; color: AppTheme.textMuted; font.pixelSize: AppTheme.fontCaption }
                                }
                                Label {
                                    Layout.fillWidth: true
                                    text: option.modelData.description
                                    color: AppTheme.textMuted
                                    font.pixelSize: AppTheme.fontCaption
                                    wrapMode: Text.Wrap
                                }
                            }
                        }
                    }
                }
            }
        }
        footer: DialogButtonBox {
            background: Item {}
            Button {
                objectName: "whisperPickerCancel"
                text: l10n.t.cancel
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                id: downloadButton
                objectName: "whisperPickerDownload"
                text: l10n.t.download
                highlighted: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            onAccepted: { picker.close(); root.flow.chooseAndDownload(root.flow.pickerSelection) }
            onRejected: picker.close()
        }
    }

    ConfirmDialog {
        id: question
        objectName: "whisperDownloadQuestion"
        property string kind
        onAnswered: (confirmed) => root.flow.answer(confirmed)
        onDismissed: root.flow.answer(false)
    }

    AppDialog {
        id: progress
        objectName: "whisperDownloadProgress"
        width: Math.min(460, parent ? parent.width - 2 * AppTheme.spacingXl : 460)
        closePolicy: Popup.NoAutoClose
        title: root.flow.progressTitle
        contentItem: ColumnLayout {
            spacing: AppTheme.spacingS
            ProgressBar {
                objectName: "whisperDownloadBar"
                visible: root.flow.errorText.length === 0
                Layout.fillWidth: true
                indeterminate: root.flow.fraction < 0
                value: Math.max(0, root.flow.fraction)
            }
            Label {
                objectName: "whisperDownloadText"
                visible: root.flow.errorText.length === 0
                Layout.fillWidth: true
                text: root.flow.progressText
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                visible: root.flow.errorText.length === 0
                Layout.fillWidth: true
                text: l10n.t.whisperDownloadKeepOpen
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "whisperDownloadError"
                visible: root.flow.errorText.length > 0
                Layout.fillWidth: true
                text: l10n.tr("whisperDownloadFailed", [root.flow.errorText])
                color: AppTheme.error
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
            }
        }
        footer: RowLayout {
            Item { Layout.fillWidth: true }
            Button {
                objectName: "whisperDownloadAction"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                text: root.flow.actionText
                enabled: !root.flow.cancelling
                flat: true
                onClicked: root.flow.pressAction()
            }
        }
    }
}
