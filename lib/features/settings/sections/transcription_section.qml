import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The engine card (none, the cloud engines with their key row and models, the offline
// engines with their model panels) and the transcription language row, over a
// TranscriptionSectionController. The local sheets are opened by the page
// (`whisperManagerRequested`, `parakeetManagerRequested`).
ColumnLayout {
    id: section
    required property var transcription
    // The SettingsController (the speaker switches store through it).
    required property var settings
    signal getKeyRequested()
    signal whisperManagerRequested()
    signal parakeetManagerRequested()
    Layout.fillWidth: true
    spacing: AppTheme.spacingS

    Connections {
        target: section.transcription
        function onWhisperDialogRequested() { whisperDialog.ask() }
        function onParakeetManagerRequested() { section.parakeetManagerRequested() }
    }

    component ProviderRow: ItemDelegate {
        id: providerRow
        required property var modelData
        objectName: "settingsProvider_" + modelData.value
        Layout.fillWidth: true
        Accessible.role: Accessible.RadioButton
        Accessible.name: modelData.name
        Accessible.description: modelData.description
        Accessible.checked: modelData.selected
        onClicked: section.transcription.chooseProvider(modelData.value)
        contentItem: RowLayout {
            spacing: AppTheme.spacingM
            Icon {
                name: providerRow.modelData.selected ? "radio_button_checked" : "radio_button_unchecked"
                color: providerRow.modelData.selected ? AppTheme.primary : AppTheme.textMuted
                size: AppTheme.iconSizeDense
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: providerRow.modelData.name
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    font.bold: providerRow.modelData.selected
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: providerRow.modelData.description
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    // The icon hangs in the label's left padding, centred on its lines, rather than beside
    // it in a RowLayout: a wrapping label there lays out once at no width, and the icon then
    // stayed where the many narrow lines had put it.
    component BlockHeader: Label {
        property string iconName
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingS
        Layout.leftMargin: AppTheme.spacingM
        leftPadding: 16 + AppTheme.spacingS
        color: AppTheme.textMuted
        font.pixelSize: AppTheme.fontCaption
        font.bold: true
        wrapMode: Text.Wrap
        Icon {
            name: parent.iconName
            size: 16
            color: AppTheme.textMuted
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    component ModelChip: Rectangle {
        id: chip
        property string label
        property string chipId
        property bool selected
        signal picked()
        Layout.fillWidth: true
        // Sized by its label's own line, which never wraps: a chip built before its row had
        // a width (the section opened by its header) wrapped its label letter by letter, and
        // the row kept that height as a tall box over the rows below.
        implicitWidth: chipLabel.implicitWidth + 2 * AppTheme.spacingS
        implicitHeight: chipLabel.implicitHeight + 2 * AppTheme.spacingS
        radius: AppTheme.radiusField
        color: selected ? AppTheme.alpha(AppTheme.primary, 0.18) : AppTheme.field
        border.color: selected ? AppTheme.primary : AppTheme.divider
        border.width: selected ? 2 : 1
        Accessible.role: Accessible.RadioButton
        Accessible.name: label
        Accessible.checked: selected
        Label {
            id: chipLabel
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 2 * AppTheme.spacingS)
            horizontalAlignment: Text.AlignHCenter
            text: chip.label
            color: chip.selected ? AppTheme.primary : AppTheme.textPrimary
            font.bold: chip.selected
            font.pixelSize: AppTheme.fontBody
            elide: Text.ElideRight
        }
        MouseArea {
            objectName: "settingsModelChip_" + chip.chipId
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.picked()
        }
    }

    component LocalPanel: Rectangle {
        id: panel
        property string caption
        property string value
        property string note
        property bool ready
        signal tapped()
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingS
        implicitHeight: panelRow.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: AppTheme.field
        border.color: ready ? AppTheme.alpha(AppTheme.success, 0.4) : AppTheme.alpha(AppTheme.warning, 0.5)
        Accessible.role: Accessible.Button
        Accessible.name: caption
        Accessible.description: value
        MouseArea {
            objectName: panel.objectName + "_tap"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: panel.tapped()
        }
        RowLayout {
            id: panelRow
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            spacing: AppTheme.spacingM
            Icon { name: "memory"; color: AppTheme.textSecondary; size: AppTheme.iconSizeDense }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: panel.caption
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: panel.objectName + "_value"
                    Layout.fillWidth: true
                    text: panel.value
                    color: panel.ready ? AppTheme.textPrimary : AppTheme.warning
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: panel.note.length > 0
                    text: panel.note
                    color: AppTheme.warning
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
            Icon {
                name: panel.ready ? "check_circle" : "warning"
                color: panel.ready ? AppTheme.success : AppTheme.warning
                size: AppTheme.iconSizeDense
            }
        }
    }

    Rectangle {
        objectName: "settingsProviderCard"
        Layout.fillWidth: true
        implicitHeight: card.implicitHeight + 2 * AppTheme.spacingS
        radius: AppTheme.radiusCard
        color: AppTheme.card
        border.color: AppTheme.alpha(AppTheme.textPrimary, 0.08)

        ColumnLayout {
            id: card
            x: AppTheme.spacingXs
            y: AppTheme.spacingS
            width: parent.width - 2 * AppTheme.spacingXs
            spacing: 0

            Repeater {
                model: section.transcription.providerRows.filter((r) => r.block === "none")
                ProviderRow {}
            }
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
            BlockHeader { iconName: "cloud"; text: l10n.t.providerCloudSection }
            Repeater {
                model: section.transcription.providerRows.filter((r) => r.block === "cloud")
                ProviderRow {}
            }

            ItemDelegate {
                objectName: "settingsTranscriptionKeyRow"
                visible: section.transcription.showKeyRow
                Layout.fillWidth: true
                Layout.leftMargin: AppTheme.spacingM
                Layout.rightMargin: AppTheme.spacingM
                Accessible.role: Accessible.Button
                Accessible.name: section.transcription.keyRowText
                onClicked: section.getKeyRequested()
                background: Rectangle {
                    radius: AppTheme.radiusField
                    color: AppTheme.alpha(section.transcription.keyPresent ? AppTheme.success : AppTheme.warning, 0.12)
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingS
                    readonly property color tone: section.transcription.keyPresent ? AppTheme.success : AppTheme.warning
                    Icon { name: section.transcription.keyPresent ? "check_circle" : "key"; color: parent.tone; size: AppTheme.iconSizeDense }
                    Label {
                        Layout.fillWidth: true
                        text: section.transcription.keyRowText
                        color: parent.tone
                        font.pixelSize: AppTheme.fontBody
                        wrapMode: Text.Wrap
                    }
                    Label { text: l10n.t.getKey; color: AppTheme.primary; font.pixelSize: AppTheme.fontBody }
                    Icon { name: "arrow_forward"; color: AppTheme.primary; size: AppTheme.iconSizeDense }
                }
            }

            ColumnLayout {
                objectName: "settingsElevenLabsModels"
                visible: section.transcription.showElevenLabsModels
                Layout.fillWidth: true
                Layout.margins: AppTheme.spacingM
                spacing: AppTheme.spacingS
                Label { text: l10n.t.elevenLabsModel; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingS
                    Repeater {
                        model: section.transcription.elevenLabsChips.slice(0, 2)
                        ModelChip {
                            required property var modelData
                            label: modelData.label; chipId: modelData.id; selected: modelData.selected
                            onPicked: section.transcription.chooseElevenLabsModel(modelData.id)
                        }
                    }
                }
                ModelChip {
                    readonly property var data: section.transcription.elevenLabsChips[2]
                    label: data.label; chipId: data.id; selected: data.selected
                    onPicked: section.transcription.chooseElevenLabsModel(data.id)
                }
                Label {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: section.transcription.elevenLabsDescription
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }

            ColumnLayout {
                objectName: "settingsGroqModels"
                visible: section.transcription.showGroqModels
                Layout.fillWidth: true
                Layout.margins: AppTheme.spacingM
                spacing: AppTheme.spacingS
                Label { text: l10n.t.groqModel; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: AppTheme.spacingS
                    Repeater {
                        model: section.transcription.groqChips
                        ModelChip {
                            required property var modelData
                            label: modelData.label; chipId: modelData.id; selected: modelData.selected
                            onPicked: section.transcription.chooseGroqModel(modelData.id)
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: section.transcription.groqDescription
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }

            ColumnLayout {
                objectName: "settingsDiarization"
                visible: section.transcription.showDiarization
                Layout.fillWidth: true
                spacing: 0
                SwitchTile {
                    objectName: "settingsSwitch_diarize"
                    Layout.fillWidth: true
                    title: l10n.t.diarize
                    subtitle: l10n.t.diarizeDesc
                    checked: section.settings.state.diarize === true
                    onChangeRequested: (value) => section.settings.changeSetting("diarize", value)
                }
                Rectangle { Layout.fillWidth: true; Layout.leftMargin: AppTheme.spacingL; implicitHeight: 1; color: AppTheme.divider }
                SwitchTile {
                    objectName: "settingsSwitch_diarizeImports"
                    Layout.fillWidth: true
                    title: l10n.t.diarizeImports
                    subtitle: l10n.t.diarizeImportsDesc
                    checked: section.settings.state.diarizeImports === true
                    onChangeRequested: (value) => section.settings.changeSetting("diarizeImports", value)
                }
                RowLayout {
                    visible: section.transcription.showNumSpeakers
                    Layout.fillWidth: true
                    Layout.margins: AppTheme.spacingM
                    Label {
                        Layout.fillWidth: true
                        text: l10n.t.numSpeakers
                        color: AppTheme.textPrimary
                        wrapMode: Text.Wrap
                    }
                    DropDown {
                        objectName: "settingsNumSpeakers"
                        model: section.transcription.speakerEntries
                        textRole: "label"
                        valueRole: "value"
                        currentIndex: section.transcription.speakerIndex
                        Accessible.name: l10n.t.numSpeakers
                        onActivated: (index) => section.transcription.chooseNumSpeakers(valueAt(index))
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; Layout.topMargin: AppTheme.spacingS; implicitHeight: 1; color: AppTheme.divider }
            BlockHeader { iconName: "cloud_off"; text: l10n.t.providerOfflineSection }
            Repeater {
                model: section.transcription.providerRows.filter((r) => r.value === "whisperLocal")
                ProviderRow {}
            }
            LocalPanel {
                objectName: "settingsWhisperPanel"
                visible: section.transcription.showWhisperPanel
                caption: l10n.t.whisperOfflineModel
                value: section.transcription.whisperModelName
                ready: section.transcription.whisperDownloaded && section.transcription.whisperRuntimeAvailable
                note: section.transcription.whisperPanelNote
                onTapped: section.whisperManagerRequested()
            }
            Repeater {
                model: section.transcription.providerRows.filter((r) => r.value === "parakeetLocal")
                ProviderRow {}
            }
            LocalPanel {
                objectName: "settingsParakeetPanel"
                visible: section.transcription.showParakeetPanel
                Layout.bottomMargin: AppTheme.spacingS
                caption: "Parakeet TDT 0.6B v3"
                value: ready ? l10n.t.parakeetReady : l10n.t.parakeetNotInstalled
                ready: section.transcription.parakeetInstalled
                onTapped: section.parakeetManagerRequested()
            }
        }
    }

    // The transcription language.
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: languageRow.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: AppTheme.card
        border.color: AppTheme.alpha(AppTheme.primary, 0.2)
        Accessible.role: Accessible.Button
        Accessible.name: l10n.t.transcriptionLanguage
        Accessible.description: section.transcription.languageSubtitle
        MouseArea {
            objectName: "settingsTranscriptionLanguage"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: languageSheet.open()
        }
        RowLayout {
            id: languageRow
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            spacing: AppTheme.spacingM
            EmojiText { text: section.transcription.languageFlag; size: 28 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.transcriptionLanguage
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "settingsTranscriptionLanguageValue"
                    Layout.fillWidth: true
                    text: section.transcription.languageSubtitle
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    wrapMode: Text.Wrap
                }
            }
            Icon { name: "arrow_drop_down"; color: AppTheme.textSecondary }
        }
    }

    BottomSheet {
        id: languageSheet
        objectName: "settingsTranscriptionLanguageSheet"
        height: parent ? Math.min(implicitHeight, Overlay.overlay.height * 0.6) : 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: AppTheme.spacingL
            spacing: AppTheme.spacingS
            Icon { name: "translate"; color: AppTheme.primary }
            Label {
                Layout.fillWidth: true
                text: l10n.t.transcriptionLanguage
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading
                font.bold: true
                wrapMode: Text.Wrap
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            Layout.rightMargin: AppTheme.spacingL
            text: l10n.t.transcriptionLanguageSubtitle
            color: AppTheme.textMuted
            wrapMode: Text.Wrap
        }
        Rectangle { Layout.fillWidth: true; Layout.topMargin: AppTheme.spacingS; implicitHeight: 1; color: AppTheme.divider }
        Repeater {
            model: section.transcription.languageEntries
            ItemDelegate {
                id: entry
                required property var modelData
                objectName: "settingsTranscriptionLanguage_" + modelData.code
                Layout.fillWidth: true
                Accessible.name: modelData.label
                onClicked: {
                    languageSheet.close()
                    section.transcription.chooseLanguage(modelData.code)
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingM
                    EmojiText { text: entry.modelData.flag; size: 22 }
                    Label {
                        Layout.fillWidth: true
                        text: entry.modelData.label
                        color: AppTheme.textPrimary
                        font.bold: entry.modelData.current
                        elide: Text.ElideRight
                    }
                    Icon { visible: entry.modelData.current; name: "check"; color: AppTheme.primary; size: AppTheme.iconSizeDense }
                }
            }
        }
    }

    ConfirmDialog {
        id: whisperDialog
        objectName: "settingsWhisperDialog"
        title: l10n.t.whisperDialogTitle
        message: l10n.t.whisperDialogContent
        confirmText: l10n.t.manageModels
        cancelText: l10n.t.cancel
        onAnswered: (confirmed) => {
            if (confirmed) section.whisperManagerRequested()
            else section.transcription.cancelPendingProvider()
        }
    }
}
