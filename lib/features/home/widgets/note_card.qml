import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One note of the home list, detailed or (compact) in one row. It shows what it is
// given and hands every action back: tap, long press, the selection mark, play, rewrite.
// Marked states: selected, has a task, playing, being transcribed.
// A list builds many of these before its first frame, so only the layout in use and the
// parts a note has are created (loaders), not every variant hidden.
Item {
    id: card
    property string noteId
    property string title
    property string timeText
    property string transcript
    property string summary
    property bool hasText: false
    property bool hasAudio: false
    property bool hasSummary: false
    property string durationText
    property bool isPinned: false
    property string providerName
    property string projectIcon
    property var projectColor
    property bool selected: false
    property bool transcribing: false
    property bool hasTask: false
    property bool compact: false
    property bool playing: false
    property bool isPlaying: false
    property real progress: 0
    property bool canRewrite: false
    // Typed or pasted text: titled as a text note, with a text icon and no length.
    property bool isTextNote: false

    signal tapped()
    signal longPressed()
    signal selectionToggled()
    signal playClicked()
    signal rewriteClicked()

    readonly property string shownTitle: title.length > 0 ? title
                                       : l10n.tr(isTextNote ? "textNoteTitle" : "voiceNoteTitle", { time: timeText })
    readonly property color badgeTint: projectColor !== undefined && projectColor !== null ? projectColor : AppTheme.primary
    readonly property real gap: compact ? 6 : 12

    implicitHeight: frame.implicitHeight + gap
    Accessible.role: Accessible.Button
    Accessible.name: shownTitle
    Accessible.checkable: true
    Accessible.checked: selected

    Rectangle {
        id: frame
        width: parent.width
        implicitHeight: layout.height + (card.compact ? 20 : 28)
        height: implicitHeight
        radius: card.compact ? 10 : 16
        color: card.selected ? AppTheme.alpha(AppTheme.primary, card.compact ? 0.2 : 0.14)
             : card.hasTask ? AppTheme.alpha(AppTheme.success, card.compact ? 0.1 : 0.08)
             : card.compact ? AppTheme.alpha(AppTheme.card, 0.6) : AppTheme.card
        border.width: card.selected || (card.playing && !card.compact) ? 2 : 1
        border.color: card.selected ? AppTheme.primary
                    : card.hasTask ? AppTheme.alpha(AppTheme.success, card.compact ? 0.5 : 0.6)
                    : card.playing && !card.compact ? AppTheme.primary
                    : AppTheme.alpha(AppTheme.primary, card.compact ? 0.2 : 0.3)
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            onClicked: card.tapped()
            onPressAndHold: card.longPressed()
        }

        Loader {
            id: layout
            x: card.compact ? 12 : 14
            y: card.compact ? (frame.height - height) / 2 : 14
            width: frame.width - 2 * x
            height: item ? item.implicitHeight : 0
            sourceComponent: card.compact ? compactLayout : detailedLayout
        }
    }

    // Detailed layout ----------------------------------------------------------------
    Component {
        id: detailedLayout
        ColumnLayout {
            spacing: 10

            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingS
                Rectangle {
                    objectName: "noteSelectionMark"
                    implicitWidth: 24
                    implicitHeight: 24
                    radius: 12
                    color: card.selected ? AppTheme.primary : AppTheme.transparent
                    border.width: 2
                    border.color: AppTheme.alpha(AppTheme.primary, card.selected ? 1 : 0.5)
                    Behavior on color { ColorAnimation { duration: 200 } }
                    Icon { anchors.centerIn: parent; visible: card.selected; name: "check"; size: 16; color: AppTheme.textPrimary }
                    Accessible.role: Accessible.CheckBox
                    Accessible.name: l10n.t.selected
                    Accessible.checked: card.selected
                    TapHandler { onTapped: card.selectionToggled() }
                }
                Label {
                    objectName: "noteTitle"
                    Layout.fillWidth: true
                    text: card.shownTitle
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontHeading
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                }
                Loader {
                    active: card.isPinned
                    visible: active
                    sourceComponent: Icon { name: "push_pin"; size: 18; color: AppTheme.primary }
                }
                Loader {
                    active: card.hasTask
                    visible: active
                    sourceComponent: Icon { name: "check_circle_outline"; size: 18; color: AppTheme.success }
                }
                Loader {
                    active: card.projectIcon.length > 0
                    visible: active
                    sourceComponent: Rectangle {
                        implicitWidth: 28
                        implicitHeight: 24
                        radius: 6
                        color: AppTheme.alpha(card.badgeTint, 0.15)
                        EmojiText { anchors.centerIn: parent; text: card.projectIcon; size: 14 }
                    }
                }
                Loader {
                    active: card.transcribing
                    visible: active
                    sourceComponent: BusyIndicator {
                        objectName: "noteTranscribing"
                        running: true
                        implicitWidth: 16
                        implicitHeight: 16
                        padding: 0
                    }
                }
                Label {
                    visible: text.length > 0
                    text: card.durationText
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                }
            }

            // Text of a transcribed note (its summary, else its transcript); else the
            // player of a recording not transcribed yet.
            Loader {
                Layout.fillWidth: true
                active: card.hasText || card.hasAudio
                visible: active
                sourceComponent: card.hasText ? textPart : playerPart
            }
        }
    }

    Component {
        id: textPart
        ColumnLayout {
            spacing: 6
            Loader {
                active: card.hasSummary
                visible: active
                sourceComponent: RowLayout {
                    spacing: AppTheme.spacingXs
                    Icon { name: "auto_awesome"; size: 14; color: AppTheme.primary }
                    Label {
                        text: l10n.t.aiSummaryLabel
                        color: AppTheme.primary
                        font.pixelSize: AppTheme.fontCaption
                        font.weight: Font.DemiBold
                    }
                }
            }
            Label {
                objectName: "noteText"
                Layout.fillWidth: true
                text: card.hasSummary ? card.summary : card.transcript
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingXs
                Icon { name: card.isTextNote ? "notes" : "mic"; size: 14; color: AppTheme.textMuted }
                Label {
                    visible: card.providerName.length > 0
                    text: "(" + card.providerName + ")"
                    color: AppTheme.textMuted
                    font.pixelSize: AppTheme.fontCaption
                }
                Item { Layout.fillWidth: true }
                Loader {
                    active: card.canRewrite
                    visible: active
                    sourceComponent: AbstractButton {
                        objectName: "noteRewrite"
                        implicitHeight: 26
                        implicitWidth: rewriteRow.implicitWidth + 16
                        Accessible.role: Accessible.Button
                        Accessible.name: l10n.t.rewriteInStyle
                        hoverEnabled: true
                        ToolTip.visible: hovered
                        ToolTip.text: l10n.t.rewriteInStyle
                        background: Rectangle { radius: 13; color: AppTheme.alpha(AppTheme.rewrite, 0.15) }
                        contentItem: Item {
                            RowLayout {
                                id: rewriteRow
                                anchors.centerIn: parent
                                spacing: AppTheme.spacingXs
                                Icon { name: "style"; size: 14; color: AppTheme.rewrite }
                                Label { text: l10n.t.rewriteInStyle; color: AppTheme.rewrite; font.pixelSize: AppTheme.fontCaption }
                            }
                        }
                        onClicked: card.rewriteClicked()
                    }
                }
                Icon { visible: card.hasAudio; name: "play_circle_outline"; size: 18; color: AppTheme.textMuted }
            }
        }
    }

    Component {
        id: playerPart
        ColumnLayout {
            spacing: 6
            Label {
                Layout.fillWidth: true
                visible: card.transcript.length > 0
                text: card.transcript
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontBody
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: AppTheme.spacingM
                AbstractButton {
                    objectName: "notePlay"
                    implicitWidth: 32
                    implicitHeight: 32
                    Accessible.role: Accessible.Button
                    Accessible.name: card.playing && card.isPlaying ? l10n.t.pauseRecording : l10n.t.playRecording
                    background: Rectangle {
                        radius: 16
                        color: card.playing ? AppTheme.primary : AppTheme.alpha(AppTheme.textPrimary, 0.1)
                    }
                    contentItem: Icon { name: card.playing && card.isPlaying ? "pause" : "play_arrow"; size: 20 }
                    onClicked: card.playClicked()
                }
                WaveformWidget {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 24
                    progress: card.progress
                    playing: card.playing
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 3
                radius: 1.5
                color: AppTheme.alpha(AppTheme.textPrimary, 0.1)
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(1, card.progress))
                    height: parent.height
                    radius: 1.5
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: AppTheme.primary }
                        GradientStop { position: 1; color: AppTheme.rewrite }
                    }
                }
            }
        }
    }

    // Compact layout -----------------------------------------------------------------
    Component {
        id: compactLayout
        RowLayout {
            spacing: AppTheme.spacingS

            Rectangle {
                objectName: "noteSelectionMarkCompact"
                implicitWidth: 20
                implicitHeight: 20
                radius: 4
                color: card.selected ? AppTheme.primary : AppTheme.transparent
                border.width: 1.5
                border.color: AppTheme.alpha(AppTheme.primary, card.selected ? 1 : 0.4)
                Icon { anchors.centerIn: parent; visible: card.selected; name: "check"; size: 14; color: AppTheme.textPrimary }
                Accessible.role: Accessible.CheckBox
                Accessible.name: l10n.t.selected
                Accessible.checked: card.selected
                TapHandler { onTapped: card.selectionToggled() }
            }
            Loader {
                active: card.isPinned
                visible: active
                sourceComponent: Icon { name: "push_pin"; size: 16; color: AppTheme.primary }
            }
            Loader {
                active: card.hasTask
                visible: active
                sourceComponent: Icon { name: "check_circle_outline"; size: 16; color: AppTheme.success }
            }
            Loader {
                active: card.hasSummary
                visible: active
                sourceComponent: Icon { name: "auto_awesome"; size: 16; color: AppTheme.primary }
            }
            Label {
                objectName: "noteLine"
                readonly property bool fromText: card.hasSummary || card.transcript.length > 0
                Layout.fillWidth: true
                text: card.hasSummary ? card.summary : (card.transcript.length > 0 ? card.transcript : card.shownTitle)
                color: fromText ? AppTheme.textPrimary : AppTheme.textSecondary
                font.italic: !fromText
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Loader {
                active: card.projectIcon.length > 0
                visible: active
                sourceComponent: Rectangle {
                    implicitWidth: 22
                    implicitHeight: 20
                    radius: 5
                    color: AppTheme.alpha(card.badgeTint, 0.15)
                    EmojiText { anchors.centerIn: parent; text: card.projectIcon; size: 12 }
                }
            }
            Loader {
                active: card.canRewrite
                visible: active
                sourceComponent: IconButton {
                    iconName: "style"
                    iconSize: 16
                    iconColor: AppTheme.rewrite
                    toolTip: l10n.t.rewriteInStyle
                    implicitWidth: 28
                    implicitHeight: 28
                    onClicked: card.rewriteClicked()
                }
            }
            Loader {
                active: card.transcribing
                visible: active
                sourceComponent: BusyIndicator {
                    running: true
                    implicitWidth: 14
                    implicitHeight: 14
                    padding: 0
                }
            }
            Label {
                visible: text.length > 0
                text: card.durationText
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
        }
    }
}
