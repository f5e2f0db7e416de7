import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The editor of one model choice over a ModelIdEditorController: a free field and the
// provider's models; Save, Enter or a picked row hands the id over and closes.
BottomSheet {
    id: sheet
    objectName: "settingsModelEditor"
    required property var editor
    title: editor ? editor.title : ""
    onClosed: if (editor) editor.close()
    Connections {
        target: sheet.editor
        function onClosed() { if (sheet.opened) sheet.close() }
    }
    onOpened: field.forceActiveFocus()

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingXl
        spacing: AppTheme.spacingM
        Label {
            Layout.fillWidth: true
            visible: sheet.editor.hintLine.length > 0
            text: sheet.editor.hintLine
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        Label {
            visible: sheet.editor.fieldLabel.length > 0
            text: sheet.editor.fieldLabel
            color: AppTheme.textSecondary
            font.pixelSize: AppTheme.fontCaption
        }
        TextField {
            id: field
            objectName: "settingsModelEditorField"
            Layout.fillWidth: true
            text: sheet.editor.fieldText
            placeholderText: sheet.editor.fieldHint
            placeholderTextColor: AppTheme.textMuted
            font.family: sheet.editor.monospace ? "monospace" : Qt.application.font.family
            selectByMouse: true
            Accessible.name: sheet.editor.title
            onTextEdited: sheet.editor.fieldText = text
            onAccepted: sheet.editor.submit(text)
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "settingsModelEditorHeader"
                Layout.fillWidth: true
                text: sheet.editor.header
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
            BusyIndicator {
                visible: sheet.editor.waiting
                running: visible
                implicitWidth: 20
                implicitHeight: 20
            }
            IconButton {
                objectName: "settingsModelEditorRefresh"
                visible: !sheet.editor.waiting
                iconName: "refresh"
                iconSize: AppTheme.iconSizeDense
                toolTip: sheet.editor.refreshToolTip.length > 0 ? sheet.editor.refreshToolTip : l10n.t.refresh
                onClicked: sheet.editor.refresh()
            }
        }
        Rectangle {
            objectName: "settingsModelNotOffered"
            visible: sheet.editor.showNotOfferedWarning
            Layout.fillWidth: true
            implicitHeight: warning.implicitHeight + 2 * AppTheme.spacingS
            radius: AppTheme.radiusField
            color: AppTheme.alpha(AppTheme.warning, 0.12)
            RowLayout {
                id: warning
                anchors.fill: parent
                anchors.margins: AppTheme.spacingS
                Icon { name: "warning"; color: AppTheme.warning; size: AppTheme.iconSizeDense }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.modelNotOfferedWarning
                    color: AppTheme.warning
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: sheet.editor.waiting
            running: visible
        }
        Label {
            visible: !sheet.editor.waiting && sheet.editor.models.count === 0
            Layout.fillWidth: true
            text: l10n.t.llmNoModelsAvailable
            color: AppTheme.textMuted
            horizontalAlignment: Text.AlignHCenter
        }
        ListView {
            objectName: "settingsModelEditorList"
            visible: !sheet.editor.waiting && sheet.editor.models.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            clip: true
            reuseItems: true
            model: sheet.editor.models
            ScrollBar.vertical: ScrollBar {}
            delegate: ItemDelegate {
                required property string modelId
                required property string subtitle
                required property bool current
                width: ListView.view.width
                highlighted: current
                Accessible.name: modelId
                onClicked: sheet.editor.pick(modelId)
                contentItem: RowLayout {
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: modelId
                            font.family: "monospace"
                            font.bold: current
                            color: AppTheme.textPrimary
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: subtitle
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.fontCaption
                            elide: Text.ElideRight
                        }
                    }
                    Icon { visible: current; name: "check"; color: AppTheme.primary }
                }
            }
        }
        Button {
            objectName: "settingsModelEditorSave"
            Layout.fillWidth: true
            highlighted: true
            text: l10n.t.save
            onClicked: sheet.editor.save()
        }
    }
}
