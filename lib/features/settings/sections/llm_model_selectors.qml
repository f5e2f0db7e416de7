import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The provider with its main model, the strong model and the rewrite model, over a
// LlmModelSelectorsController; each model opens its editor sheet.
ColumnLayout {
    id: selectors
    required property var llm
    Layout.fillWidth: true
    spacing: AppTheme.spacingS

    // No key at all: only the hint where to start.
    ListTile {
        objectName: "settingsLlmNotConfigured"
        visible: !selectors.llm.configured
        Layout.fillWidth: true
        iconName: "smart_toy"
        title: l10n.t.llmModel
        subtitle: l10n.t.configureApiKeyFirst
        enabled: false
    }

    ListTile {
        objectName: "settingsLlmProvider"
        visible: selectors.llm.configured
        Layout.fillWidth: true
        title: selectors.llm.providerEmoji + "  " + selectors.llm.providerLabel
        subtitle: l10n.t.llmModelSubtitle
        Accessible.name: l10n.t.llmModel
        Accessible.description: selectors.llm.providerLabel
        onClicked: providerPicker.open()
        Icon { name: "arrow_drop_down"; color: AppTheme.textSecondary }
    }

    component ModelBox: Rectangle {
        id: box
        property string caption
        property string subtitle
        property string model
        property string placeholder
        property string kind
        Layout.fillWidth: true
        implicitHeight: boxColumn.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: AppTheme.card
        border.color: AppTheme.alpha(AppTheme.textPrimary, 0.08)
        ColumnLayout {
            id: boxColumn
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: box.caption
                color: box.subtitle.length > 0 ? AppTheme.textPrimary : AppTheme.textMuted
                font.pixelSize: box.subtitle.length > 0 ? AppTheme.fontBody : AppTheme.fontCaption
                font.bold: box.subtitle.length > 0
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                visible: box.subtitle.length > 0
                text: box.subtitle
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "settingsLlmModel_" + box.kind
                    Layout.fillWidth: true
                    text: box.model.length > 0 ? box.model : box.placeholder
                    color: box.model.length > 0 ? AppTheme.textPrimary : AppTheme.textMuted
                    // An empty family picks the system's serif face; a hint takes the interface's own.
                    font.family: box.model.length > 0 ? "monospace" : Qt.application.font.family
                    font.pixelSize: AppTheme.fontBody
                    elide: Text.ElideMiddle
                }
                IconButton {
                    objectName: "settingsLlmEdit_" + box.kind
                    iconName: "edit"
                    iconSize: AppTheme.iconSizeDense
                    toolTip: box.caption
                    onClicked: selectors.llm.openEditor(box.kind)
                }
            }
        }
    }

    ModelBox {
        visible: selectors.llm.configured
        kind: "main"
        caption: l10n.t.selectLlmModel
        model: selectors.llm.mainModel
    }
    ModelBox {
        visible: selectors.llm.strongVisible
        kind: "strong"
        caption: l10n.t.strongModelForSynthesis
        subtitle: l10n.t.strongModelSubtitle
        model: selectors.llm.strongModel
    }
    ModelBox {
        visible: selectors.llm.rewriteVisible
        kind: "rewrite"
        caption: l10n.t.rewriteModelTitle
        subtitle: l10n.t.rewriteModelSubtitle
        model: selectors.llm.rewriteModel
        placeholder: l10n.t.rewriteModelHint
    }

    BottomSheet {
        id: providerPicker
        objectName: "settingsLlmProviderPicker"
        title: l10n.t.selectLlmModel
        Repeater {
            model: selectors.llm.providers
            ItemDelegate {
                required property var modelData
                objectName: "settingsLlmProvider_" + modelData.id
                Layout.fillWidth: true
                highlighted: modelData.current
                Accessible.name: modelData.label
                onClicked: {
                    selectors.llm.pickProvider(modelData.id)
                    providerPicker.close()
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingM
                    EmojiText { text: modelData.emoji; size: 22 }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.label
                        color: modelData.current ? AppTheme.primary : AppTheme.textPrimary
                        font.bold: modelData.current
                    }
                    Icon { visible: modelData.current; name: "check"; color: AppTheme.primary }
                }
            }
        }
    }

    Loader {
        id: editorLoader
        active: false
        property var editor: null
        sourceComponent: ModelIdEditorSheet {
            editor: editorLoader.editor
            onClosed: Qt.callLater(() => { editorLoader.active = false })
        }
        onLoaded: item.open()
    }
    Connections {
        target: selectors.llm
        function onEditorOpened(editor) {
            editorLoader.active = false
            editorLoader.editor = editor
            editorLoader.active = true
        }
    }
}
