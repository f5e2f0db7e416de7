import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The settings page: eleven collapsible groups over a SettingsScreenController. Every
// control stores at once, except the API keys, which wait for Save; unsaved keys mark
// the title and are asked about before the page is left.
Page {
    id: page
    objectName: "settingsScreen"
    required property var controller
    property var navigator
    // The sync section's controller (the section and the account tile of the sync group).
    property var syncController: null
    readonly property var settings: controller.settings
    readonly property var s: settings.state

    background: Rectangle { color: AppTheme.screenBackground }
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.sheet

    // Esc, the mouse's back button and the header's arrow all ask first when dirty.
    property bool leaving: false
    function handleBack() {
        if (leaving || !controller.dirty)
            return false
        controller.requestLeave()
        return true
    }
    function say(text, kind, durationMs) {
        if (page.navigator && page.navigator.snackbars)
            page.navigator.snackbars.showMessage(text, kind, durationMs > 0 ? durationMs : 3000)
    }
    Component.onDestruction: {
        if (!controller)
            return
        controller.setShown(false)
        if (controller.dataTransfer)
            controller.dataTransfer.setShown(false)
    }

    Connections {
        target: page.controller
        function onMessage(text, kind, durationMs) { page.say(text, kind, durationMs) }
        function onLeaveDialogRequested() { leaveDialog.open() }
        function onLeaveApproved() {
            page.leaving = true
            if (page.navigator) page.navigator.back()
        }
        function onFieldTextsReset() { page.fieldsReset() }
        function onWizardOpened(wizard) {
            wizardLoader.active = false
            wizardLoader.wizard = wizard
            wizardLoader.active = true
        }
    }
    Connections {
        target: page.controller.dataTransfer
        function onMessage(text, kind) { page.say(text, kind) }
    }
    signal fieldsReset()

    header: PageHeader {
        objectName: "settingsHeader"
        title: l10n.t.settings
        showBack: true
        onBackClicked: page.controller.requestLeave()
        Accessible.name: l10n.t.settings
        Accessible.description: page.controller.dirty ? l10n.t.unsavedChanges : ""

        Rectangle {
            objectName: "settingsDirtyMarker"
            visible: page.controller.dirty
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 20
            implicitHeight: 20
            radius: 10
            color: AppTheme.alpha(AppTheme.warning, 0.2)
            Label {
                anchors.centerIn: parent
                text: "•"
                color: AppTheme.warning
                font.pixelSize: AppTheme.fontHeading
                font.bold: true
            }
        }
        IconButton {
            objectName: "settingsSave"
            iconName: "save"
            toolTip: l10n.t.save
            enabled: page.controller.dirty && !page.controller.saving
            iconColor: enabled ? AppTheme.primary : AppTheme.textMuted
            onClicked: page.controller.save()
        }
    }

    BusyIndicator {
        objectName: "settingsLoading"
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    Flickable {
        id: scroller
        objectName: "settingsScroll"
        anchors.fill: parent
        visible: !page.controller.loading
        contentHeight: groups.implicitHeight + 2 * AppTheme.spacingL
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: groups
            x: AppTheme.spacingL
            y: AppTheme.spacingL
            width: Math.min(scroller.width - 2 * AppTheme.spacingL, 860)
            spacing: AppTheme.spacingM

            Repeater {
                // By count, so that a change of language renews the texts without
                // rebuilding the groups: the open one stays open.
                model: page.controller.groups.length
                SettingsExpansionSection {
                    id: group
                    required property int index
                    readonly property var modelData: page.controller.groups[index]
                    objectName: "settingsGroup_" + modelData.key
                    visible: modelData.built
                    Layout.fillWidth: true
                    title: modelData.title
                    subtitle: modelData.subtitle
                    iconName: modelData.icon
                    accentColor: modelData.accent === "primary" ? AppTheme.primary
                               : modelData.accent === "warning" ? AppTheme.warning : AppTheme.transparent
                    initiallyExpanded: modelData.initiallyExpanded
                    Loader {
                        Layout.fillWidth: true
                        active: group.expanded && group.modelData.built
                        sourceComponent: ({
                            display: displayGroup, sync: page.syncController ? syncGroup : null,
                            apiKeys: apiKeysGroup, transcription: transcriptionGroup,
                            aiAssistant: aiGroup, assistant: assistantGroup, writingStyles: stylesGroup,
                            storage: storageGroup, quickNotes: quickNotesGroup, audio: audioGroup,
                            advanced: advancedGroup
                        })[group.modelData.key] || null
                    }
                }
            }

            ItemDelegate {
                objectName: "settingsHelp"
                Layout.fillWidth: true
                Accessible.role: Accessible.Button
                Accessible.name: l10n.t.helpTitle
                onClicked: if (page.navigator) page.navigator.push("help", {})
                background: Rectangle {
                    radius: AppTheme.radiusCard
                    color: AppTheme.surface
                    border.color: AppTheme.alpha(AppTheme.primary, 0.1)
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingM
                    Icon { name: "help_outline"; color: AppTheme.primary }
                    Label {
                        Layout.fillWidth: true
                        text: l10n.t.helpTitle
                        color: AppTheme.textPrimary
                        font.pixelSize: AppTheme.fontHeading
                    }
                    Icon { name: "chevron_right"; color: AppTheme.textMuted }
                }
            }
        }
    }

    component SettingSwitch: SwitchTile {
        required property string field
        objectName: "settingsSwitch_" + field
        Layout.fillWidth: true
        checked: page.s[field] === true
        onChangeRequested: (value) => page.settings.changeSetting(field, value)
    }

    Component {
        id: syncGroup
        // By address: the section's own types exist only where its route recipe made its controller.
        Loader {
            Component.onCompleted: setSource("qrc:/features/settings/sections/sync_section.qml",
                                             { controller: page.syncController, navigator: page.navigator })
        }
    }

    Component {
        id: displayGroup
        ColumnLayout {
            spacing: AppTheme.spacingS
            LanguageSelectorSection { displaySections: page.controller.display }
            SettingSwitch { field: "summaryFirst"; title: l10n.t.summaryFirst; subtitle: l10n.t.summaryFirstDescription }
            SettingSwitch { field: "globalSearch"; title: l10n.t.globalSearch; subtitle: l10n.t.globalSearchDescription }
            SettingSwitch { field: "globalTagFilter"; title: l10n.t.globalTagFilter; subtitle: l10n.t.globalTagFilterDescription }
            ExportContentTypeSection { displaySections: page.controller.display }
        }
    }

    Component {
        id: apiKeysGroup
        ColumnLayout {
            spacing: AppTheme.spacingS
            SettingsInfoCard { text: l10n.t.apiKeySecurityInfo }
            Repeater {
                model: page.controller.apiKeys
                SettingsApiKeyField {
                    id: keyField
                    objectName: "settingsKeyField_" + model.keyId
                    keyId: model.keyId
                    label: model.label
                    subtitle: model.subtitle
                    hint: model.hint
                    shown: model.shown
                    canClear: model.canClear
                    getKeyLabel: l10n.t.getKey
                    Component.onCompleted: text = page.controller.fieldText(keyId)
                    Connections {
                        target: page
                        function onFieldsReset() { keyField.text = page.controller.fieldText(keyField.keyId) }
                    }
                    onEdited: (value) => page.controller.editKey(keyId, value)
                    onToggleShown: page.controller.toggleKeyShown(keyId)
                    onCleared: page.controller.clearKey(keyId)
                    onGetKey: page.controller.openKeyWizard(keyId)
                }
            }
            SettingsDangerButton {
                objectName: "settingsDeleteAllKeys"
                label: l10n.t.deleteAllApiKeys
                onClicked: deleteKeysDialog.ask()
            }
        }
    }

    Component {
        id: transcriptionGroup
        ColumnLayout {
            spacing: AppTheme.spacingS
            TranscriptionSection {
                transcription: page.controller.transcription
                settings: page.settings
                onGetKeyRequested: page.controller.openTranscriptionKeyWizard()
                onWhisperManagerRequested: page.openWhisperManager()
                onParakeetManagerRequested: page.openParakeetManager()
            }
            SettingSwitch { field: "autoTranscribe"; title: l10n.t.autoTranscribe; subtitle: l10n.t.autoTranscribeSubtitle }
            SettingSwitch { field: "autoTranscribeImports"; title: l10n.t.autoTranscribeImports; subtitle: l10n.t.autoTranscribeImportsSubtitle }
            SettingsSliderTile {
                objectName: "settingsAutoTranscribeLimit"
                title: l10n.t.autoTranscribeMaxMinutes
                subtitle: l10n.t.autoTranscribeMaxMinutesSubtitle
                value: page.controller.cleanup.autoTranscribeMaxMinutes
                valueLabel: page.controller.cleanup.autoTranscribeLimitLabel
                onMoved: (value) => page.controller.cleanup.setAutoTranscribeMaxMinutes(value)
            }
            SettingSwitch { field: "wifiOnlyDownload"; title: l10n.t.wifiOnlyDownload; subtitle: l10n.t.wifiOnlyDownloadSubtitle }
            SettingSwitch {
                field: "copyToClipboardAfterTranscription"
                title: l10n.t.copyToClipboardAfterTranscription
                subtitle: l10n.t.copyToClipboardAfterTranscriptionSubtitle
            }
        }
    }

    // A section whose controller lives as long as the section is shown.
    component OwnedSection: Loader {
        id: owned
        required property string make
        required property Component view
        property var owner: null
        Layout.fillWidth: true
        Component.onCompleted: {
            owner = page.controller[make]()
            if (owner) sourceComponent = view
        }
        Component.onDestruction: if (owner) page.controller.dispose(owner)
    }

    Component {
        id: assistantGroup
        OwnedSection {
            make: "makeAssistant"
            view: Component { AssistantSection { assistant: parent.owner } }
        }
    }

    Component {
        id: audioGroup
        ColumnLayout {
            spacing: AppTheme.spacingM
            OwnedSection {
                make: "makeAudioInput"
                view: Component { AudioInputSection { input: parent.owner } }
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
            OwnedSection {
                make: "makeAudioOutput"
                view: Component { AudioOutputSection { output: parent.owner } }
            }
        }
    }

    // The local model sheets: each opening has its own controller; the group reads the
    // settings again when a sheet closes.
    function openWhisperManager() {
        const manager = controller.makeWhisperManager()
        if (!manager) return
        const sheet = whisperManagerSheet.createObject(page, { manager: manager })
        sheet.closed.connect(function() {
            page.controller.dispose(manager)
            sheet.destroy()
            page.controller.transcription.modelsChanged()
        })
        sheet.open()
    }
    function openParakeetManager() {
        const manager = controller.makeParakeetManager()
        if (!manager) return
        const sheet = parakeetManagerSheet.createObject(page, { manager: manager })
        sheet.closed.connect(function() {
            page.controller.dispose(manager)
            sheet.destroy()
            page.controller.transcription.modelsChanged()
        })
        sheet.open()
    }
    Component { id: whisperManagerSheet; WhisperModelManagerSheet {} }
    Component { id: parakeetManagerSheet; ParakeetModelManagerSheet {} }

    Component {
        id: aiGroup
        ColumnLayout {
            spacing: AppTheme.spacingS
            LlmModelSelectors { llm: page.controller.llm }
            SettingSwitch { field: "autoGenerateTitle"; title: l10n.t.autoGenerateTitle; subtitle: l10n.t.autoGenerateTitleSubtitle }
            SettingSwitch { field: "autoSummarize"; title: l10n.t.autoSummarize; subtitle: l10n.t.autoSummarizeDescription }
            SettingSwitch { field: "autoTagging"; title: l10n.t.autoTagging; subtitle: l10n.t.autoTaggingSubtitle }
            SettingSwitch { field: "autoAssignProject"; title: l10n.t.autoAssignProject; subtitle: l10n.t.autoAssignProjectSubtitle }
            SettingSwitch { field: "autoExtractTasks"; title: l10n.t.autoExtractTasks; subtitle: l10n.t.autoExtractTasksSubtitle }
        }
    }

    Component {
        id: stylesGroup
        WritingStylesSection {
            section: page.controller.writingStyles
            onEditorRequested: (styleId) => page.openStyleEditor(styleId)
        }
    }

    Component {
        id: storageGroup
        ColumnLayout {
            spacing: AppTheme.spacingS
            SettingSwitch { field: "deleteAudioOnMerge"; title: l10n.t.deleteAudioOnMerge; subtitle: l10n.t.deleteAudioOnMergeSubtitle }
            SettingSwitch { field: "filterBracketedText"; title: l10n.t.filterBracketedText; subtitle: l10n.t.filterBracketedTextSubtitle }
            SettingsSliderTile {
                objectName: "settingsProtectMinutes"
                title: l10n.t.autoDeleteProtectMinutes
                subtitle: l10n.t.autoDeleteProtectMinutesSubtitle
                value: page.controller.cleanup.protectMinutes
                valueLabel: page.controller.cleanup.protectLabel
                onMoved: (value) => page.controller.cleanup.setProtectMinutes(value)
            }
            CleanupSections { cleanup: page.controller.cleanup }
        }
    }

    Component {
        id: quickNotesGroup
        ColumnLayout {
            spacing: AppTheme.spacingS
            SettingSwitch { field: "quickNotesAiProcessing"; title: l10n.t.quickNotesAiProcessing; subtitle: l10n.t.quickNotesAiProcessingDesc }
            SettingSwitch { field: "quickNotesAutoCopy"; title: l10n.t.quickNotesAutoCopy; subtitle: l10n.t.quickNotesAutoCopyDesc }
            SettingSwitch { field: "desktopAutoPaste"; title: l10n.t.quickNotesAutoPaste; subtitle: l10n.t.quickNotesAutoPasteDesc }
        }
    }

    Component {
        id: advancedGroup
        ColumnLayout {
            spacing: AppTheme.spacingS
            TaskRemindersSection { cleanup: page.controller.cleanup }
            SettingsActionTile {
                objectName: "settingsRecalculateTags"
                iconName: "tag"
                title: l10n.t.recalculateTagUsage
                subtitle: l10n.t.recalculateTagUsageSubtitle
                onClicked: page.controller.recalculateTagUsage()
            }
            SettingsActionTile {
                objectName: "settingsExportDatabase"
                iconName: "backup"
                title: l10n.t.exportDatabase
                subtitle: l10n.t.exportDatabaseSubtitle
                enabled: !page.controller.dataTransfer.busy
                onClicked: page.controller.dataTransfer.exportDatabase()
            }
            SettingsActionTile {
                objectName: "settingsImportDatabase"
                iconName: "restore"
                title: l10n.t.importDatabase
                subtitle: l10n.t.importDatabaseSubtitle
                enabled: !page.controller.dataTransfer.busy
                onClicked: page.controller.dataTransfer.importDatabase()
            }
            SettingsActionTile {
                objectName: "settingsImportFromUrl"
                iconName: "cloud_download"
                title: l10n.t.importFromUrl
                subtitle: l10n.t.importFromUrlSubtitle
                enabled: !page.controller.dataTransfer.busy
                onClicked: page.controller.dataTransfer.importFromUrl()
            }
            SettingsActionTile {
                objectName: "settingsImportProject"
                iconName: "folder_zip"
                title: l10n.t.importProject
                subtitle: l10n.t.importProjectSubtitle
                enabled: !page.controller.dataTransfer.busy
                onClicked: page.controller.dataTransfer.importProject()
            }
            SettingsInfoTile { objectName: "settingsVersion"; label: l10n.t.version; value: page.controller.versionText }
            SettingsInfoTile { label: l10n.t.database; value: l10n.t.databaseLocal }
        }
    }

    // The note page's style editor, over a state the styles section makes.
    function openStyleEditor(styleId) {
        const state = controller.writingStyles.makeEditor(styleId)
        if (!state)
            return
        const sheet = styleEditor.createObject(page, { editor: state })
        sheet.finished.connect(function(reload) {
            page.controller.writingStyles.editorFinished(reload === true)
            sheet.destroy()
            state.destroy()
        })
        sheet.open()
    }
    Component {
        id: styleEditor
        WritingStyleEditor {}
    }

    AppDialog {
        id: leaveDialog
        objectName: "settingsLeaveDialog"
        width: Math.min(460, parent ? parent.width - 2 * AppTheme.spacingXl : 460)
        title: l10n.t.unsavedChanges
        onOpened: leaveSave.forceActiveFocus()
        contentItem: ColumnLayout {
            Label {
                Layout.fillWidth: true
                text: l10n.t.unsavedChangesMessage
                color: AppTheme.textSecondary
                wrapMode: Text.Wrap
            }
        }
        footer: RowLayout {
            spacing: AppTheme.spacingS
            Button {
                objectName: "settingsLeaveDiscard"
                Layout.leftMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.discard
                flat: true
                onClicked: { leaveDialog.close(); page.controller.answerLeave("discard") }
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "settingsLeaveStay"
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.stay
                flat: true
                onClicked: leaveDialog.close()
            }
            Button {
                id: leaveSave
                objectName: "settingsLeaveSave"
                Layout.rightMargin: AppTheme.spacingM
                Layout.bottomMargin: AppTheme.spacingM
                text: l10n.t.save
                highlighted: true
                onClicked: { leaveDialog.close(); page.controller.answerLeave("save") }
                Keys.onReturnPressed: clicked()
            }
        }
    }

    ConfirmDialog {
        id: deleteKeysDialog
        objectName: "settingsDeleteKeysDialog"
        title: l10n.t.deleteApiKeysTitle
        message: l10n.t.deleteApiKeysMessage
        confirmText: l10n.t.delete
        destructive: true
        onAnswered: (confirmed) => { if (confirmed) page.controller.deleteAllKeys() }
    }

    Popup {
        id: recountDialog
        objectName: "settingsRecountDialog"
        parent: Overlay.overlay
        Material.theme: Material.Dark
        Material.accent: AppTheme.primary
        Material.background: AppTheme.sheet
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        visible: page.controller.recounting
        padding: AppTheme.spacingXl
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        // Esc and the keys stay with this popup while it shows.
        PopupKeyboard { popup: recountDialog }
        background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }
        contentItem: RowLayout {
            spacing: AppTheme.spacingL
            BusyIndicator { running: true }
            Label {
                text: l10n.t.recalculating
                color: AppTheme.textPrimary
                Accessible.role: Accessible.AlertMessage
            }
        }
    }

    Loader {
        id: wizardLoader
        active: false
        property var wizard: null
        sourceComponent: ApiKeyWizardSheet {
            wizard: wizardLoader.wizard
            // The wizard deletes itself once closed: the sheet goes with it.
            onClosed: Qt.callLater(() => { wizardLoader.active = false })
        }
        onLoaded: item.open()
    }

    DataTransferDialogs {
        transfer: page.controller.dataTransfer
    }
}
