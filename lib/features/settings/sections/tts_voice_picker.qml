import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The voices of the assistant's speech engine over a TtsVoicePickerController: the
// account's ElevenLabs voices by category with their samples, or the six OpenAI voices.
ColumnLayout {
    id: picker
    required property var voices
    Layout.fillWidth: true
    spacing: AppTheme.spacingS

    // Reads the voices again; the refresh glyph says so before the words do.
    component RefreshButton: Button {
        id: refreshButton
        text: l10n.t.ttsVoiceRefresh
        flat: true
        Accessible.name: text
        onClicked: picker.voices.refresh()
        contentItem: Row {
            spacing: AppTheme.spacingXs
            Icon {
                objectName: "voiceRefreshIcon"
                anchors.verticalCenter: parent.verticalCenter
                name: "refresh"
                size: refreshButton.font.pixelSize + 4
                color: refreshButton.Material.foreground
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: refreshButton.text
                font: refreshButton.font
                color: refreshButton.Material.foreground
            }
        }
    }

    component VoiceRow: ItemDelegate {
        id: voiceRow
        property string voiceId
        property string name
        property string subtitle
        property bool current
        property bool playing
        property bool hasPreview
        Layout.fillWidth: true
        Accessible.role: Accessible.RadioButton
        Accessible.name: name
        Accessible.checked: current
        onClicked: picker.voices.choose(voiceId, name)
        contentItem: RowLayout {
            spacing: AppTheme.spacingM
            Icon {
                name: voiceRow.current ? "check_circle" : "radio_button_unchecked"
                color: voiceRow.current ? AppTheme.primary : AppTheme.textMuted
                size: AppTheme.iconSizeDense
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label { Layout.fillWidth: true; text: voiceRow.name; color: AppTheme.textPrimary; font.bold: voiceRow.current; elide: Text.ElideRight }
                Label {
                    Layout.fillWidth: true
                    visible: voiceRow.subtitle.length > 0
                    text: voiceRow.subtitle
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                    elide: Text.ElideRight
                }
            }
            IconButton {
                objectName: "voicePreview_" + voiceRow.voiceId
                visible: voiceRow.hasPreview
                iconName: voiceRow.playing ? "stop" : "play_arrow"
                iconColor: voiceRow.playing ? AppTheme.primary : AppTheme.textSecondary
                toolTip: l10n.t.ttsVoicePreview
                onClicked: picker.voices.togglePreview(voiceRow.voiceId)
            }
        }
    }

    // ElevenLabs: loading, an error with a retry, or the groups.
    RowLayout {
        visible: picker.voices.provider !== "openai" && picker.voices.hasKey && picker.voices.loading
        Layout.alignment: Qt.AlignHCenter
        spacing: AppTheme.spacingS
        Accessible.role: Accessible.AlertMessage
        Accessible.name: l10n.t.ttsVoiceLoading
        BusyIndicator { running: parent.visible; implicitWidth: 24; implicitHeight: 24 }
        Label { text: l10n.t.ttsVoiceLoading; color: AppTheme.textSecondary }
    }
    Rectangle {
        objectName: "voiceListError"
        visible: picker.voices.provider !== "openai" && picker.voices.hasKey && !picker.voices.loading
                 && picker.voices.errorText.length > 0
        Layout.fillWidth: true
        implicitHeight: errorColumn.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: AppTheme.alpha(AppTheme.warning, 0.08)
        border.color: AppTheme.warning
        ColumnLayout {
            id: errorColumn
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            Label { Layout.fillWidth: true; text: l10n.t.ttsVoiceError; color: AppTheme.warning; font.bold: true; wrapMode: Text.Wrap }
            Label {
                Layout.fillWidth: true
                objectName: "voiceListErrorText"
                text: picker.voices.errorKey.length > 0 ? l10n.tr(picker.voices.errorKey, picker.voices.errorArgs) : ""
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
            RefreshButton { objectName: "voiceListRetry" }
        }
    }
    ColumnLayout {
        objectName: "voiceGroups"
        visible: picker.voices.provider !== "openai" && picker.voices.hasKey && !picker.voices.loading
                 && picker.voices.errorText.length === 0 && picker.voices.groups.length > 0
        Layout.fillWidth: true
        spacing: 0
        RefreshButton {
            objectName: "voiceListRefresh"
            Layout.alignment: Qt.AlignRight
            font.pixelSize: AppTheme.fontCaption
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: groupColumn.implicitHeight
            radius: AppTheme.radiusField
            color: AppTheme.field
            border.color: AppTheme.divider
            clip: true
            ColumnLayout {
                id: groupColumn
                width: parent.width
                spacing: 0
                Repeater {
                    model: picker.voices.groups
                    ColumnLayout {
                        id: group
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 0
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: heading.implicitHeight + AppTheme.spacingS
                            color: AppTheme.alpha(AppTheme.textPrimary, 0.05)
                            Label {
                                id: heading
                                objectName: "voiceGroupHeading_" + group.modelData.category
                                anchors.verticalCenter: parent.verticalCenter
                                x: AppTheme.spacingM
                                text: group.modelData.headingKey ? l10n.t[group.modelData.headingKey] : group.modelData.category
                                color: AppTheme.textSecondary
                                font.pixelSize: AppTheme.fontCaption
                                font.bold: true
                            }
                        }
                        Repeater {
                            model: group.modelData.voices
                            VoiceRow {
                                required property var modelData
                                objectName: "voiceRow_" + modelData.id
                                voiceId: modelData.id
                                name: modelData.name
                                subtitle: modelData.subtitle
                                current: modelData.current
                                playing: modelData.playing
                                hasPreview: modelData.hasPreview
                            }
                        }
                    }
                }
            }
        }
    }

    // OpenAI: the fixed six.
    Rectangle {
        objectName: "openAiVoices"
        visible: picker.voices.provider === "openai"
        Layout.fillWidth: true
        implicitHeight: openAiColumn.implicitHeight
        radius: AppTheme.radiusField
        color: AppTheme.field
        border.color: AppTheme.divider
        ColumnLayout {
            id: openAiColumn
            width: parent.width
            spacing: 0
            Repeater {
                model: picker.voices.openAiVoices
                VoiceRow {
                    required property var modelData
                    objectName: "voiceRow_" + modelData.id
                    voiceId: modelData.id
                    name: modelData.label
                    current: modelData.current
                }
            }
        }
    }
}
