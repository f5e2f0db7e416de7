import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// Every writing style, built-in ones first, each leading to the style editor, and the
// button that creates one. `section` is a WritingStylesSectionController.
ColumnLayout {
    id: root
    required property var section
    // Opens the style editor (with a style id, or empty for a new style); the editor
    // reports back through section.editorFinished(changed).
    signal editorRequested(string styleId)
    Layout.fillWidth: true
    spacing: AppTheme.spacingS

    Component.onCompleted: section.load()
    Connections {
        target: root.section
        function onEditorRequested(styleId) { root.editorRequested(styleId) }
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: root.section.loading
        running: visible
    }
    Label {
        Layout.fillWidth: true
        visible: root.section.loadError.length > 0
        text: l10n.tr("error", [root.section.loadError])
        color: AppTheme.error
        wrapMode: Text.Wrap
    }

    component GroupLabel: Label {
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingS
        Layout.leftMargin: AppTheme.spacingS
        color: AppTheme.textMuted
        font.pixelSize: AppTheme.fontCaption
        font.letterSpacing: 1.2
        font.capitalization: Font.AllUppercase
        Accessible.role: Accessible.Heading
    }

    Repeater {
        model: root.section.loading ? null : root.section.styles
        ColumnLayout {
            id: item
            required property string styleId
            required property string name
            required property string icon
            required property string prompt
            required property string nameKey
            required property string descriptionKey
            readonly property string shownName: nameKey.length > 0 ? l10n.t[nameKey] : name
            required property string language
            required property string group
            required property bool firstOfGroup
            required property bool canMoveUp
            required property bool canMoveDown
            Layout.fillWidth: true
            spacing: AppTheme.spacingS
            GroupLabel {
                visible: item.firstOfGroup
                text: item.group === "custom" ? l10n.t.styleCustom : l10n.t.styleBuiltIn
            }
            ItemDelegate {
                id: styleTile
                objectName: "settingsStyle_" + item.styleId
                Layout.fillWidth: true
                leftPadding: AppTheme.spacingM
                rightPadding: AppTheme.spacingS
                Accessible.role: Accessible.Button
                Accessible.name: item.shownName
                Accessible.description: item.language.length > 0 ? l10n.languageName(item.language) : ""
                onClicked: root.section.editStyle(item.styleId)
                background: Rectangle {
                    radius: AppTheme.radiusField
                    color: styleTile.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.06) : AppTheme.card
                    border.width: styleTile.visualFocus ? 2 : 0
                    border.color: AppTheme.primary
                }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingM
                    EmojiText { text: item.icon; size: 22 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            objectName: "settingsStyleName"
                            text: item.shownName
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontBody
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            objectName: "settingsStyleDescription"
                            text: item.descriptionKey.length > 0 ? l10n.t[item.descriptionKey]
                                                                 : item.prompt.replace(/\s+/g, " ")
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.fontCaption
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                    }
                    Rectangle {
                        visible: item.language.length > 0
                        implicitWidth: languageLabel.implicitWidth + 2 * AppTheme.spacingS
                        implicitHeight: 20
                        radius: AppTheme.radiusField
                        color: AppTheme.alpha(AppTheme.rewrite, 0.2)
                        Label {
                            id: languageLabel
                            anchors.centerIn: parent
                            text: l10n.languageName(item.language)
                            color: AppTheme.rewrite
                            font.pixelSize: AppTheme.fontCaption
                            font.bold: true
                        }
                    }
                    IconButton {
                        objectName: "settingsStyleUp_" + item.styleId
                        iconName: "arrow_upward"
                        iconSize: AppTheme.iconSizeDense
                        toolTip: l10n.t.moveUp
                        enabled: item.canMoveUp
                        opacity: enabled ? 1 : 0.3
                        onClicked: root.section.moveStyle(item.styleId, -1)
                    }
                    IconButton {
                        objectName: "settingsStyleDown_" + item.styleId
                        iconName: "arrow_downward"
                        iconSize: AppTheme.iconSizeDense
                        toolTip: l10n.t.moveDown
                        enabled: item.canMoveDown
                        opacity: enabled ? 1 : 0.3
                        onClicked: root.section.moveStyle(item.styleId, 1)
                    }
                    Icon { name: "edit"; size: AppTheme.iconSizeDense; color: AppTheme.textMuted }
                }
            }
        }
    }

    Button {
        objectName: "settingsCreateStyle"
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingS
        visible: !root.section.loading
        text: "+  " + l10n.t.createCustomStyle
        flat: true
        onClicked: root.section.createCustomStyle()
        background: Rectangle {
            radius: AppTheme.radiusField
            color: AppTheme.transparent
            border.color: AppTheme.alpha(AppTheme.primary, 0.5)
        }
    }
}
