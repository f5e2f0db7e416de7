import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One person's half of the interpreter: their language, talk button and status on the
// left, and on the right every turn in the words this person reads.
Item {
    id: panel
    // "a" (the user) or "b" (the other person)
    property string side
    property var controller
    property var transcript
    property string languageName
    property string status
    property string emptyHint
    property color sideColor: AppTheme.primary
    readonly property bool recording: controller.recordingSide === side
    readonly property bool busy: controller.busySide === side

    function scrollToLatest() {
        if (!list.visible || list.count === 0) return
        scrollAnimation.to = Math.max(0, list.contentHeight - list.height + list.originY)
        scrollAnimation.restart()
    }
    NumberAnimation { id: scrollAnimation; target: list; property: "contentY"; duration: 220; easing.type: Easing.OutCubic }

    RowLayout {
        anchors.fill: parent
        anchors.margins: AppTheme.spacingM
        spacing: AppTheme.spacingM

        ColumnLayout {
            Layout.preferredWidth: 120
            Layout.maximumWidth: 120
            Layout.fillHeight: true
            spacing: AppTheme.spacingS

            Item { Layout.fillHeight: true }
            Label {
                objectName: "translatorLanguage_" + panel.side
                Layout.fillWidth: true
                text: panel.languageName
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 86
                implicitHeight: 86
                AbstractButton {
                    id: talk
                    objectName: "translatorTalk_" + panel.side
                    anchors.centerIn: parent
                    width: panel.recording ? 86 : 72
                    height: width
                    enabled: !panel.busy
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: panel.status
                    Behavior on width { NumberAnimation { duration: 150 } }
                    background: Rectangle {
                        radius: width / 2
                        color: panel.recording ? AppTheme.recording
                             : talk.enabled ? AppTheme.alpha(panel.sideColor, talk.hovered ? 0.32 : 0.22) : AppTheme.alpha(AppTheme.textMuted, 0.2)
                        border.width: talk.visualFocus ? 3 : 1
                        border.color: talk.visualFocus ? AppTheme.textPrimary : AppTheme.alpha(panel.sideColor, 0.6)
                        Behavior on color { ColorAnimation { duration: 150 } }
                    }
                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: panel.recording ? "stop" : panel.busy ? "hourglass_top" : "mic"
                            size: 36
                            color: panel.recording ? AppTheme.onPrimary : AppTheme.textPrimary
                        }
                    }
                    onClicked: panel.controller.toggleTurn(panel.side)
                }
            }
            Label {
                objectName: "translatorStatus_" + panel.side
                Layout.fillWidth: true
                text: panel.status
                color: panel.recording ? AppTheme.recording : AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            Item { Layout.fillHeight: true }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "translatorEmptyHint_" + panel.side
                anchors.centerIn: parent
                width: parent.width - 2 * AppTheme.spacingL
                visible: list.count === 0
                text: panel.emptyHint
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontBody
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            ListView {
                id: list
                objectName: "translatorTranscript_" + panel.side
                anchors.fill: parent
                visible: count > 0
                model: panel.transcript
                spacing: AppTheme.spacingS
                clip: true
                reuseItems: true
                ScrollBar.vertical: ScrollBar {}

                delegate: Rectangle {
                    id: bubble
                    required property int index
                    required property string text
                    required property bool active
                    required property bool ownSide
                    objectName: "translatorBubble_" + panel.side + "_" + index
                    width: ListView.view.width - AppTheme.spacingS
                    implicitHeight: bubbleRow.implicitHeight + 2 * AppTheme.spacingS
                    radius: AppTheme.radiusCard
                    color: AppTheme.alpha(panel.sideColor, ownSide ? 0.22 : 0.08)
                    border.width: 1
                    border.color: AppTheme.alpha(panel.sideColor, ownSide ? 0.35 : 0.15)

                    MouseArea {
                        anchors.fill: parent
                        enabled: bubble.active
                        cursorShape: bubble.active ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: panel.controller.copyText(bubble.text)
                    }
                    RowLayout {
                        id: bubbleRow
                        anchors.fill: parent
                        anchors.margins: AppTheme.spacingS
                        anchors.leftMargin: AppTheme.spacingM
                        spacing: AppTheme.spacingXs
                        Label {
                            objectName: "translatorBubbleText"
                            Layout.fillWidth: true
                            text: bubble.text
                            color: bubble.active ? AppTheme.textPrimary : AppTheme.textMuted
                            font.italic: !bubble.active
                            font.pixelSize: AppTheme.fontBody + 1
                            wrapMode: Text.Wrap
                        }
                        IconButton {
                            objectName: "translatorPlay"
                            iconName: "volume_up"
                            iconSize: AppTheme.iconSizeDense
                            toolTip: l10n.t.playRecording
                            enabled: bubble.active
                            onClicked: panel.controller.speakText(bubble.text, panel.side)
                        }
                        IconButton {
                            objectName: "translatorCopy"
                            iconName: "content_copy"
                            iconSize: AppTheme.iconSizeDense
                            toolTip: l10n.t.copyToClipboard
                            enabled: bubble.active
                            onClicked: panel.controller.copyText(bubble.text)
                        }
                    }
                }
            }
        }
    }
}
