import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// How long recordings, trashed notes and quick notes stay, over a
// CleanupSectionsController.
ColumnLayout {
    id: root
    required property var cleanup
    Layout.fillWidth: true
    spacing: AppTheme.spacingS

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: audio.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: AppTheme.card
        ColumnLayout {
            id: audio
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            spacing: AppTheme.spacingXs
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.autoDeleteAudioAfter
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                }
                Label {
                    objectName: "settingsAudioHoursValue"
                    text: root.cleanup.audioLabel
                    color: AppTheme.primary
                    font.bold: true
                }
            }
            Label {
                Layout.fillWidth: true
                text: root.cleanup.audioSubtitle
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
            Slider {
                objectName: "settingsAudioHoursSlider"
                Layout.fillWidth: true
                from: 0
                to: 168
                stepSize: 24
                snapMode: Slider.SnapAlways
                value: root.cleanup.audioHours
                Accessible.name: l10n.t.autoDeleteAudioAfter
                onMoved: root.cleanup.setAudioHours(value)
            }
            Flow {
                Layout.fillWidth: true
                spacing: AppTheme.spacingS
                Repeater {
                    model: root.cleanup.audioPresets
                    SettingsTimePresetChip {
                        required property var modelData
                        objectName: "settingsAudioPreset_" + modelData.value
                        label: modelData.label
                        value: modelData.value
                        currentValue: root.cleanup.audioHours
                        onClicked: root.cleanup.setAudioHours(modelData.value)
                    }
                }
            }
        }
    }

    ListTile {
        Layout.fillWidth: true
        iconName: "delete"
        iconColor: AppTheme.primary
        title: l10n.t.trashRetention
        subtitle: l10n.t.trashRetentionSubtitle
        DropDown {
            objectName: "settingsTrashRetention"
            model: root.cleanup.trashEntries
            textRole: "label"
            valueRole: "value"
            currentIndex: root.cleanup.trashIndex
            Accessible.name: l10n.t.trashRetention
            onActivated: root.cleanup.setTrashHours(currentValue)
        }
    }

    ListTile {
        Layout.fillWidth: true
        iconName: "timer"
        iconColor: AppTheme.primary
        title: l10n.t.scratchpadAutoDelete
        subtitle: l10n.t.scratchpadAutoDeleteDesc
        Accessible.name: l10n.t.scratchpadAutoDelete
        Accessible.description: root.cleanup.scratchpadValueText
        DropDown {
            objectName: "settingsScratchpadAutoDelete"
            model: root.cleanup.scratchpadEntries
            textRole: "label"
            valueRole: "value"
            currentIndex: root.cleanup.scratchpadIndex
            Accessible.name: l10n.t.scratchpadAutoDelete
            onActivated: root.cleanup.setScratchpadHours(currentValue)
        }
    }
}
