import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The home screen until the full notes list arrives: the notes' titles and transcripts.
Rectangle {
    id: home
    objectName: "homeScreen"
    color: AppTheme.screenBackground
    required property var controller

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            spacing: 12
            // The microphone mark of the app in its primary colour.
            Rectangle {
                objectName: "homeMicBadge"
                width: 36
                height: 36
                radius: 18
                color: AppTheme.primary
                Rectangle {
                    anchors.centerIn: parent
                    width: 10
                    height: 18
                    radius: 5
                    color: AppTheme.onPrimary
                }
            }
            Label {
                text: l10n.t.allNotes
                color: AppTheme.onBackground
                font.pixelSize: 24
                font.bold: true
            }
        }
        Label {
            objectName: "homeEmptyState"
            Layout.fillWidth: true
            visible: !home.controller.isLoading && home.controller.noteCount === 0
            text: l10n.t.emptyStateTipRecord + "\n" + l10n.t.emptyStateTipRecordDesc
            color: AppTheme.secondary
            wrapMode: Text.Wrap
        }
        ListView {
            id: list
            objectName: "homeNotesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: home.controller.notes
            delegate: Rectangle {
                required property string noteId
                required property string title
                required property string timeText
                required property string transcript
                objectName: AppKeys.noteCard(noteId)
                width: ListView.view.width
                height: column.implicitHeight + 24
                radius: 8
                color: AppTheme.surface
                Column {
                    id: column
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 4
                    Label {
                        width: parent.width
                        text: title.length > 0 ? title : l10n.tr("voiceNoteTitle", { time: timeText })
                        color: AppTheme.onSurface
                        font.bold: true
                        elide: Text.ElideRight
                    }
                    Label {
                        width: parent.width
                        visible: transcript.length > 0
                        text: transcript
                        color: AppTheme.textSecondary
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
