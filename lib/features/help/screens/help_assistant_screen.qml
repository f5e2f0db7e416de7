import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The help assistant: a chat about how to use the application, answered by the chosen
// language model. Leaving the page ends the conversation.
Page {
    id: page
    objectName: "helpAssistantScreen"
    property var navigator
    property var routeArgs
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    property var controller

    function send() {
        if (page.controller.send(field.text)) field.text = ""
    }

    Connections {
        target: page.controller
        function onScrollToBottomRequested() { scrollTimer.restart() }
        function onQuestionReturned(question) {
            if (field.text.trim().length === 0) field.text = question
        }
    }
    // After the next frame, once the new bubble has its height.
    Timer {
        id: scrollTimer
        interval: 16
        onTriggered: {
            if (!chat.visible) return
            scrollAnimation.to = Math.max(0, chat.contentHeight - chat.height)
            scrollAnimation.restart()
        }
    }
    NumberAnimation {
        id: scrollAnimation
        target: chat
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
    }

    background: Rectangle { color: AppTheme.screenBackground }
    header: PageHeader {
        title: l10n.t.helpAssistantTitle
        showBack: true
        onBackClicked: if (page.navigator) page.navigator.back()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "helpAssistantIntro"
                visible: page.controller.count === 0
                anchors.centerIn: parent
                width: Math.min(parent.width - 2 * AppTheme.spacingXl, 480)
                spacing: AppTheme.spacingL
                Icon {
                    Layout.alignment: Qt.AlignHCenter
                    name: "help_outline"
                    size: 64
                    color: AppTheme.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: l10n.t.helpAssistantIntro
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontBody
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
            }

            ListView {
                id: chat
                objectName: "helpAssistantList"
                anchors.fill: parent
                visible: page.controller.count > 0
                model: page.controller
                spacing: AppTheme.spacingS
                clip: true
                reuseItems: true
                topMargin: AppTheme.spacingL
                bottomMargin: AppTheme.spacingL
                ScrollBar.vertical: ScrollBar {}

                delegate: Item {
                    id: row
                    required property int index
                    required property string text
                    required property bool isUser
                    required property bool isError
                    objectName: "helpBubble_" + index
                    width: ListView.view.width
                    implicitHeight: bubble.height

                    Rectangle {
                        id: bubble
                        readonly property real maxWidth: page.width * 0.82
                        anchors.right: row.isUser ? parent.right : undefined
                        anchors.left: row.isUser ? undefined : parent.left
                        anchors.leftMargin: AppTheme.spacingL
                        anchors.rightMargin: AppTheme.spacingL
                        width: Math.min(maxWidth, bubbleText.implicitWidth + 2 * AppTheme.spacingM)
                        height: bubbleText.implicitHeight + 2 * AppTheme.spacingS + 4
                        radius: AppTheme.radiusCard
                        color: row.isUser ? AppTheme.alpha(AppTheme.primary, 0.22)
                             : row.isError ? AppTheme.alpha(AppTheme.error, 0.12) : AppTheme.surface
                        border.width: row.isUser ? 0 : 1
                        border.color: row.isError ? AppTheme.alpha(AppTheme.error, 0.45) : AppTheme.alpha(AppTheme.textPrimary, 0.12)

                        TextEdit {
                            id: bubbleText
                            objectName: "helpBubbleText"
                            x: AppTheme.spacingM
                            y: AppTheme.spacingS + 2
                            width: bubble.width - 2 * AppTheme.spacingM
                            text: row.text
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.Wrap
                            font.pixelSize: 15
                            color: row.isError ? AppTheme.error : AppTheme.textPrimary
                            selectionColor: AppTheme.alpha(AppTheme.primary, 0.5)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: row.text
                        }
                    }
                }
            }
        }

        RowLayout {
            objectName: "helpAssistantSending"
            visible: page.controller.isSending
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            Layout.bottomMargin: AppTheme.spacingS
            BusyIndicator { implicitWidth: 24; implicitHeight: 24; running: parent.visible }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: inputRow.implicitHeight + 2 * AppTheme.spacingS
            color: AppTheme.surface

            RowLayout {
                id: inputRow
                anchors.fill: parent
                anchors.margins: AppTheme.spacingS
                anchors.leftMargin: AppTheme.spacingL
                spacing: AppTheme.spacingS

                ScrollView {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(field.implicitHeight, 4 * field.font.pixelSize * 1.4 + field.topPadding + field.bottomPadding)
                    TextArea {
                        id: field
                        objectName: "helpAssistantField"
                        placeholderText: l10n.t.helpAssistantInputHint
                        wrapMode: TextArea.Wrap
                        font.pixelSize: AppTheme.fontBody
                        Accessible.name: l10n.t.helpAssistantInputHint
                        onTextChanged: if (length > page.controller.maxQuestionLength) remove(page.controller.maxQuestionLength, length)
                        Keys.onReturnPressed: function(event) {
                            if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                            page.send()
                        }
                        Keys.onEnterPressed: page.send()
                    }
                }
                IconButton {
                    objectName: "helpAssistantSend"
                    iconName: "send"
                    toolTip: l10n.t.helpAssistantTitle
                    iconColor: AppTheme.primary
                    enabled: !page.controller.isSending
                    onClicked: page.send()
                }
            }
        }
    }
}
