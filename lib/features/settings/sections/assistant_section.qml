import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// How the spoken assistant answers, over an AssistantSectionController: the mode and the
// ElevenLabs agents (only in the agent mode), the speech provider, the voice and model.
ColumnLayout {
    id: section
    required property var assistant
    Layout.fillWidth: true
    spacing: AppTheme.spacingS
    visible: !assistant.loading

    readonly property bool agentMode: assistant.mode === "elevenlabs"

    component Heading: Label {
        Layout.fillWidth: true
        color: AppTheme.textSecondary
        font.pixelSize: AppTheme.fontCaption
        font.bold: true
        wrapMode: Text.Wrap
    }

    component ModeOption: ItemDelegate {
        id: option
        property string mode
        property string iconName
        property string title
        property string subtitle
        readonly property bool chosen: section.assistant.mode === mode
        objectName: "assistantMode_" + mode
        Layout.fillWidth: true
        Accessible.role: Accessible.RadioButton
        Accessible.name: title
        Accessible.checked: chosen
        onClicked: section.assistant.setAssistantMode(mode)
        contentItem: RowLayout {
            spacing: AppTheme.spacingM
            Icon { name: option.iconName; color: option.chosen ? AppTheme.primary : AppTheme.textSecondary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { Layout.fillWidth: true; text: option.title; color: AppTheme.textPrimary; font.bold: option.chosen; wrapMode: Text.Wrap }
                Label { Layout.fillWidth: true; text: option.subtitle; color: AppTheme.textMuted; font.pixelSize: AppTheme.fontCaption }
            }
            Icon {
                name: option.chosen ? "check_circle" : "radio_button_unchecked"
                color: option.chosen ? AppTheme.primary : AppTheme.textMuted
                size: AppTheme.iconSizeDense
            }
        }
    }

    Heading { visible: section.agentMode; text: l10n.t.assistantModeLabel }
    Rectangle {
        visible: section.agentMode
        Layout.fillWidth: true
        implicitHeight: modes.implicitHeight
        radius: AppTheme.radiusField
        color: AppTheme.field
        border.color: AppTheme.divider
        ColumnLayout {
            id: modes
            width: parent.width
            spacing: 0
            ModeOption { mode: "native"; iconName: "smart_toy"; title: l10n.t.assistantModeBuiltIn; subtitle: "LLM + STT + TTS" }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
            ModeOption { mode: "elevenlabs"; iconName: "cloud"; title: l10n.t.assistantModeElevenLabs; subtitle: "ElevenLabs Conversational AI" }
        }
    }

    Heading { text: l10n.t.ttsProviderLabel }
    DropDown {
        objectName: "assistantTtsProvider"
        Layout.fillWidth: true
        model: [{value: "auto", label: l10n.t.ttsProviderAuto}, {value: "elevenlabs", label: "ElevenLabs"},
                {value: "openai", label: "OpenAI"}]
        textRole: "label"
        valueRole: "value"
        currentIndex: Math.max(0, ["auto", "elevenlabs", "openai"].indexOf(section.assistant.ttsProvider))
        Accessible.name: l10n.t.ttsProviderLabel
        onActivated: (index) => section.assistant.setTtsProvider(valueAt(index))
    }

    ColumnLayout {
        objectName: "assistantVoiceArea"
        visible: section.assistant.effectiveProvider.length > 0
        Layout.fillWidth: true
        spacing: AppTheme.spacingS
        Heading { text: l10n.t.ttsVoice }
        Label {
            Layout.fillWidth: true
            text: l10n.t.ttsVoiceDesc
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontCaption
            wrapMode: Text.Wrap
        }
        TtsVoicePicker { voices: section.assistant.voicePicker }
        // A short sample of the chosen voice, spoken by the assistant's own speech service.
        RowLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            Button {
                id: sampleButton
                objectName: "assistantVoiceSample"
                flat: true
                enabled: !section.assistant.previewBusy || section.assistant.previewPlaying
                text: section.assistant.previewPlaying ? l10n.t.ttsVoicePreviewStop : l10n.t.ttsVoicePreview
                Accessible.name: text
                onClicked: section.assistant.togglePreview()
                contentItem: RowLayout {
                    spacing: AppTheme.spacingS
                    Icon {
                        name: section.assistant.previewPlaying ? "stop" : "play_arrow"
                        color: AppTheme.primary
                        size: AppTheme.iconSizeDense
                    }
                    Label { text: sampleButton.text; color: AppTheme.primary; font.bold: true }
                }
            }
            BusyIndicator {
                objectName: "assistantVoiceSampleBusy"
                visible: section.assistant.previewBusy && !section.assistant.previewPlaying
                running: visible
                implicitWidth: 24
                implicitHeight: 24
            }
            Item { Layout.fillWidth: true }
        }

        ColumnLayout {
            objectName: "assistantTtsModel"
            visible: section.assistant.effectiveProvider === "elevenlabs" && !section.assistant.modelLoading
            Layout.fillWidth: true
            spacing: AppTheme.spacingXs
            Heading { objectName: "assistantTtsModelHeading"; text: l10n.t.ttsModel }
            RowLayout {
                Layout.fillWidth: true
                TextField {
                    id: modelField
                    objectName: "assistantTtsModelField"
                    Layout.fillWidth: true
                    placeholderText: "eleven_flash_v2_5"
                    text: section.assistant.modelId
                    font.family: "monospace"
                    Accessible.name: l10n.t.ttsModel
                    onAccepted: section.assistant.submitModelId(text)
                }
                IconButton {
                    objectName: "assistantTtsModelMenu"
                    iconName: "arrow_drop_down"
                    toolTip: l10n.t.ttsModel
                    onClicked: modelMenu.popup()
                }
                Menu {
                    id: modelMenu
                    Repeater {
                        model: section.assistant.modelEntries
                        MenuItem {
                            required property var modelData
                            text: modelData.label
                            font.bold: modelField.text === modelData.id
                            onTriggered: { modelField.text = modelData.id; section.assistant.submitModelId(modelData.id) }
                        }
                    }
                }
            }
        }
    }

    ColumnLayout {
        objectName: "assistantAgents"
        visible: section.agentMode
        Layout.fillWidth: true
        spacing: AppTheme.spacingS
        RowLayout {
            Layout.fillWidth: true
            Icon { name: "cloud"; color: AppTheme.textSecondary; size: AppTheme.iconSizeDense }
            Heading { text: l10n.t.assistantModeElevenLabs }
            Button {
                objectName: "assistantAddAgent"
                text: "+ " + l10n.t.add
                flat: true
                onClicked: agentDialog.edit(-1, "", "")
            }
        }
        Label {
            visible: section.assistant.agents.length === 0
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: l10n.t.assistantNoAgentId
            color: AppTheme.textMuted
            wrapMode: Text.Wrap
        }
        Repeater {
            model: section.assistant.agents
            ItemDelegate {
                id: agentRow
                required property var modelData
                required property int index
                objectName: "assistantAgent_" + index
                Layout.fillWidth: true
                onClicked: section.assistant.setActiveAgent(index)
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.name
                Accessible.checked: modelData.active
                contentItem: RowLayout {
                    spacing: AppTheme.spacingM
                    Icon {
                        name: agentRow.modelData.active ? "check_circle" : "radio_button_unchecked"
                        color: agentRow.modelData.active ? AppTheme.primary : AppTheme.textMuted
                        size: AppTheme.iconSizeDense
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label { Layout.fillWidth: true; text: agentRow.modelData.name; color: AppTheme.textPrimary; font.bold: agentRow.modelData.active; elide: Text.ElideRight }
                        Label { Layout.fillWidth: true; text: agentRow.modelData.id; color: AppTheme.textMuted; font.family: "monospace"; font.pixelSize: AppTheme.fontCaption; elide: Text.ElideRight }
                    }
                    IconButton {
                        iconName: "edit"
                        toolTip: l10n.t.edit
                        onClicked: agentDialog.edit(agentRow.index, agentRow.modelData.name, agentRow.modelData.id)
                    }
                    IconButton {
                        iconName: "delete"
                        iconColor: AppTheme.warning
                        toolTip: l10n.t.delete
                        onClicked: { removeDialog.position = agentRow.index; removeDialog.message = agentRow.modelData.name; removeDialog.ask() }
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: removeDialog
        objectName: "assistantRemoveAgent"
        property int position: -1
        title: l10n.t.delete
        confirmText: l10n.t.delete
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) section.assistant.removeAgent(position) }
    }

    AppDialog {
        id: agentDialog
        objectName: "assistantAgentDialog"
        property int position: -1
        function edit(at, name, id) {
            position = at
            nameField.text = name
            idField.text = id
            open()
        }
        width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
        title: position < 0 ? l10n.t.assistantAgentId : l10n.t.edit
        onOpened: nameField.forceActiveFocus()
        contentItem: ColumnLayout {
            spacing: AppTheme.spacingS
            Label { text: l10n.t.name; color: AppTheme.textSecondary }
            TextField { id: nameField; objectName: "assistantAgentName"; Layout.fillWidth: true; placeholderText: l10n.t.assistantAgentNameHint }
            Label { text: l10n.t.assistantAgentIdHint; color: AppTheme.textSecondary; wrapMode: Text.Wrap; Layout.fillWidth: true }
            TextField { id: idField; objectName: "assistantAgentIdField"; Layout.fillWidth: true; placeholderText: "agent_..."; font.family: "monospace" }
        }
        footer: DialogButtonBox {
            background: Item {}
            Button { text: l10n.t.cancel; flat: true; DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
            Button { objectName: "assistantAgentSave"; text: l10n.t.save; highlighted: true; DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            onAccepted: {
                const saved = agentDialog.position < 0
                    ? section.assistant.addAgent(nameField.text, idField.text)
                    : section.assistant.editAgent(agentDialog.position, nameField.text, idField.text)
                if (!saved) agentDialog.open()
            }
            onRejected: agentDialog.close()
        }
    }
}
