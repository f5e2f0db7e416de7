import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The interface language: a card with the current language's flag and name that opens
// the picker; a choice applies at once. `displaySections` is a DisplaySectionsController.
Rectangle {
    id: row
    required property var displaySections
    Layout.fillWidth: true
    implicitHeight: content.implicitHeight + 2 * AppTheme.spacingM
    radius: AppTheme.radiusField
    color: AppTheme.card
    border.color: AppTheme.alpha(AppTheme.primary, 0.2)
    Accessible.role: Accessible.Button
    Accessible.name: l10n.t.language
    Accessible.description: displaySections.languageName

    MouseArea {
        objectName: "settingsLanguageRow"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: picker.open()
    }
    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: AppTheme.spacingM
        spacing: AppTheme.spacingM
        EmojiText {
            text: row.displaySections.languageFlag
            size: 28
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "settingsLanguageName"
                Layout.fillWidth: true
                text: row.displaySections.languageName
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontBody
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: l10n.t.languageSubtitle
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
        }
        Icon {
            name: "arrow_drop_down"
            color: AppTheme.textSecondary
        }
    }

    BottomSheet {
        id: picker
        objectName: "settingsLanguagePicker"
        title: l10n.t.language
        height: parent ? Math.min(implicitHeight, Overlay.overlay.height * 0.6) : 0
        fixedContent: Rectangle {
            objectName: "settingsLanguagePickerDivider"
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.divider
        }
        Repeater {
            model: row.displaySections.languages
            ItemDelegate {
                required property var modelData
                objectName: "settingsLanguage_" + (modelData.code.length > 0 ? modelData.code : "system")
                Layout.fillWidth: true
                Accessible.name: modelData.name
                Accessible.selected: modelData.current
                onClicked: {
                    picker.close()
                    row.displaySections.chooseLanguage(modelData.code)
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingM
                    EmojiText {
                        text: modelData.flag
                        size: 22
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.name
                        color: modelData.current ? AppTheme.primary : AppTheme.textPrimary
                        font.bold: modelData.current
                        font.pixelSize: AppTheme.fontBody
                    }
                    Icon {
                        visible: modelData.current
                        name: "check"
                        color: AppTheme.primary
                    }
                }
            }
        }
    }
}
