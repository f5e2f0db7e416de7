import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The settings page until its sections exist: the six API keys with save, discard and
// delete-all, and the clipboard switches. `controller` is a SettingsController; every
// value shown comes from its state.
Page {
    id: page
    objectName: "settingsScreen"
    required property var controller
    readonly property var s: controller.state
    property string lastError: ""

    background: Rectangle { color: AppTheme.screenBackground }

    Connections {
        target: page.controller
        function onErrorOccurred(message) { page.lastError = message }
    }

    component KeyField: RowLayout {
        id: keyRow
        required property string label
        required property string field
        required property string showField
        property var onEdited
        property var onToggled
        Layout.fillWidth: true
        TextField {
            objectName: "settingsKey_" + keyRow.field
            Layout.fillWidth: true
            placeholderText: keyRow.label
            text: page.s[keyRow.field] || ""
            echoMode: page.s[keyRow.showField] ? TextInput.Normal : TextInput.Password
            onTextEdited: keyRow.onEdited(text)
        }
        ToolButton {
            objectName: "settingsShow_" + keyRow.field
            text: page.s[keyRow.showField] ? "\u25C9" : "\u25CE"
            onClicked: keyRow.onToggled()
        }
    }

    component SettingSwitch: Switch {
        required property string field
        objectName: "settingsSwitch_" + field
        Layout.fillWidth: true
        checked: page.s[field] === true
        onToggled: page.controller.changeSetting(field, checked)
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            anchors.margins: 16
            spacing: 8

            BusyIndicator {
                running: page.s.isLoading
                visible: running
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                objectName: "settingsError"
                visible: text.length > 0
                text: page.s.error ? page.s.error : page.lastError
                color: AppTheme.error
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }

            Label { text: l10n.t.sectionApiKeys; font.bold: true; color: AppTheme.onSurface }
            KeyField {
                label: l10n.t.groqApiKey; field: "groqKey"; showField: "showGroqKey"
                onEdited: function(t) { page.controller.setGroqKey(t) }
                onToggled: function() { page.controller.toggleShowGroqKey() }
            }
            KeyField {
                label: l10n.t.openAIApiKey; field: "openAIKey"; showField: "showOpenAIKey"
                onEdited: function(t) { page.controller.setOpenAIKey(t) }
                onToggled: function() { page.controller.toggleShowOpenAIKey() }
            }
            KeyField {
                label: l10n.t.elevenLabsApiKey; field: "elevenLabsKey"; showField: "showElevenLabsKey"
                onEdited: function(t) { page.controller.setElevenLabsKey(t) }
                onToggled: function() { page.controller.toggleShowElevenLabsKey() }
            }
            KeyField {
                label: l10n.t.anthropicApiKey; field: "anthropicKey"; showField: "showAnthropicKey"
                onEdited: function(t) { page.controller.setAnthropicKey(t) }
                onToggled: function() { page.controller.toggleShowAnthropicKey() }
            }
            KeyField {
                label: l10n.t.geminiApiKey; field: "geminiKey"; showField: "showGeminiKey"
                onEdited: function(t) { page.controller.setGeminiKey(t) }
                onToggled: function() { page.controller.toggleShowGeminiKey() }
            }
            KeyField {
                label: l10n.t.firecrawlApiKey; field: "firecrawlKey"; showField: "showFirecrawlKey"
                onEdited: function(t) { page.controller.setFirecrawlKey(t) }
                onToggled: function() { page.controller.toggleShowFirecrawlKey() }
            }
            RowLayout {
                Button {
                    objectName: "settingsSave"
                    text: l10n.t.save
                    enabled: page.controller.hasUnsavedChanges
                    onClicked: page.controller.save()
                }
                Button {
                    objectName: "settingsDiscard"
                    text: l10n.t.discard
                    enabled: page.controller.hasUnsavedChanges
                    onClicked: page.controller.revert()
                }
                Button {
                    objectName: "settingsDeleteKeys"
                    text: l10n.t.deleteAllApiKeys
                    onClicked: page.controller.clearKeys()
                }
            }

            SettingSwitch { field: "quickNotesAutoCopy"; text: l10n.t.quickNotesAutoCopy }
            SettingSwitch { field: "desktopAutoPaste"; text: l10n.t.quickNotesAutoPaste }
            SettingSwitch { field: "copyToClipboardAfterTranscription"; text: l10n.t.copyToClipboardAfterTranscription }
            SettingSwitch { field: "autoGenerateTitle"; text: l10n.t.autoGenerateTitle }
        }
    }
}
