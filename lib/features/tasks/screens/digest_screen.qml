import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The daily digest: the last 24 hours in figures, the open tasks and the recent notes.
Rectangle {
    id: page
    objectName: "digestScreen"
    required property var controller
    property var navigator
    readonly property var t: controller.texts
    color: AppTheme.screenBackground

    Component.onCompleted: controller.reload()

    component SectionTitle: RowLayout {
        property string iconName
        property string text
        spacing: AppTheme.spacingS
        Icon { name: parent.iconName; size: AppTheme.iconSizeDense; color: AppTheme.primary }
        Label {
            Layout.fillWidth: true
            text: parent.text
            font.pixelSize: AppTheme.fontHeading
            font.weight: Font.DemiBold
            color: AppTheme.textPrimary
            Accessible.role: Accessible.Heading
        }
    }
    component Figure: ColumnLayout {
        property string iconName
        property string value
        property string label
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 2
        Icon { Layout.alignment: Qt.AlignHCenter; name: parent.iconName; color: AppTheme.primary }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: parent.value
            font.pixelSize: AppTheme.fontTitle
            font.bold: true
            color: AppTheme.textPrimary
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: parent.label
            font.pixelSize: AppTheme.fontCaption
            color: AppTheme.textMuted
            elide: Text.ElideRight
        }
    }
    component Divider: Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader {
            Layout.fillWidth: true
            title: l10n.t.dailyDigest
            showBack: true
            onBackClicked: if (page.navigator) page.navigator.back()
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingXl
            visible: page.controller.loading
            running: visible
        }
        Label {
            objectName: "digestError"
            Layout.fillWidth: true
            Layout.margins: AppTheme.spacingXl
            visible: !page.controller.loading && page.controller.errorText.length > 0
            text: page.t.error
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: AppTheme.error
            Accessible.role: Accessible.AlertMessage
        }
        // Keeps the header at the top while the content is not shown.
        Item {
            Layout.fillHeight: true
            visible: !scroller.visible
        }

        Flickable {
            id: scroller
            objectName: "digestContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.controller.loading && page.controller.errorText.length === 0
            clip: true
            contentHeight: content.implicitHeight + 2 * AppTheme.spacingL
            boundsBehavior: Flickable.DragOverBounds
            // Pulling down past the top computes the digest afresh.
            onDragEnded: if (contentY < -64) page.controller.reload()
            ScrollBar.vertical: ScrollBar {}

            ColumnLayout {
                id: content
                width: Math.min(scroller.width - 2 * AppTheme.spacingL, 720)
                x: (scroller.width - width) / 2
                y: AppTheme.spacingL
                spacing: 0

                // The figures.
                Rectangle {
                    objectName: "digestStats"
                    Layout.fillWidth: true
                    implicitHeight: stats.implicitHeight + 2 * AppTheme.spacingL
                    radius: AppTheme.radiusCard
                    border.color: AppTheme.alpha(AppTheme.primary, 0.3)
                    gradient: Gradient {
                        GradientStop { position: 0; color: AppTheme.alpha(AppTheme.primary, 0.14) }
                        GradientStop { position: 1; color: AppTheme.alpha(AppTheme.primary, 0.04) }
                    }
                    ColumnLayout {
                        id: stats
                        anchors.fill: parent
                        anchors.margins: AppTheme.spacingL
                        spacing: AppTheme.spacingM
                        Label {
                            text: page.t.statsTitle
                            font.pixelSize: AppTheme.fontHeading
                            font.weight: Font.DemiBold
                            color: AppTheme.textPrimary
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Figure { objectName: "digestNotesCount"; iconName: "mic"; value: page.t.recordingsFigure; label: page.t.recordings }
                            Figure { objectName: "digestDuration"; iconName: "timer"; value: page.controller.totalDuration; label: page.t.total }
                            Figure { objectName: "digestTasksCount"; iconName: "task_alt"; value: page.t.tasksFigure; label: page.t.tasks }
                        }
                        Divider { visible: page.controller.recordingsCount > 0 }
                        RowLayout {
                            objectName: "digestTextCounts"
                            Layout.fillWidth: true
                            visible: page.controller.recordingsCount > 0
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: page.t.transcribed
                                color: AppTheme.textSecondary
                                font.pixelSize: AppTheme.fontCaption
                            }
                            Label {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignHCenter
                                text: page.t.summarized
                                color: AppTheme.textSecondary
                                font.pixelSize: AppTheme.fontCaption
                            }
                        }
                    }
                }
                Item { implicitHeight: AppTheme.spacingL }

                // The open tasks.
                SectionTitle {
                    Layout.fillWidth: true
                    visible: page.controller.tasksCount > 0
                    iconName: "task_alt"
                    text: page.t.tasksSection
                }
                Item { implicitHeight: AppTheme.spacingS; visible: page.controller.tasksCount > 0 }
                Rectangle {
                    objectName: "digestTasks"
                    Layout.fillWidth: true
                    visible: page.controller.tasksCount > 0
                    implicitHeight: taskColumn.implicitHeight
                    radius: AppTheme.radiusCard
                    color: AppTheme.surface
                    ColumnLayout {
                        id: taskColumn
                        width: parent.width
                        spacing: 0
                        Repeater {
                            model: page.controller.tasks
                            delegate: ColumnLayout {
                                required property var modelData
                                required property int index
                                Layout.fillWidth: true
                                spacing: 0
                                Rectangle {
                                    visible: index > 0
                                    Layout.fillWidth: true
                                    Layout.leftMargin: 52
                                    implicitHeight: 1
                                    color: AppTheme.divider
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    Layout.margins: AppTheme.spacingM
                                    spacing: AppTheme.spacingM
                                    Icon {
                                        name: "radio_button_unchecked"
                                        size: AppTheme.iconSizeDense
                                        color: modelData.overdue ? AppTheme.error : AppTheme.primary
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label {
                                            Layout.fillWidth: true
                                            text: modelData.title
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                            color: AppTheme.textPrimary
                                            font.pixelSize: AppTheme.fontBody
                                        }
                                        Label {
                                            visible: modelData.dateText.length > 0
                                            text: modelData.dateText
                                            color: modelData.overdue ? AppTheme.error : AppTheme.textMuted
                                            font.pixelSize: AppTheme.fontCaption
                                        }
                                    }
                                }
                            }
                        }
                        Label {
                            objectName: "digestMoreTasks"
                            visible: page.controller.moreTasks.length > 0
                            Layout.margins: AppTheme.spacingM
                            Layout.leftMargin: 52
                            text: page.controller.moreTasks
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.fontCaption
                        }
                    }
                }
                Item { implicitHeight: AppTheme.spacingL; visible: page.controller.tasksCount > 0 }

                // The recent notes.
                SectionTitle {
                    Layout.fillWidth: true
                    visible: page.controller.notesCount > 0
                    iconName: "history"
                    text: page.t.notesSection
                }
                Item { implicitHeight: AppTheme.spacingS; visible: page.controller.notesCount > 0 }
                Rectangle {
                    objectName: "digestNotes"
                    Layout.fillWidth: true
                    visible: page.controller.notesCount > 0
                    implicitHeight: noteColumn.implicitHeight
                    radius: AppTheme.radiusCard
                    color: AppTheme.surface
                    ColumnLayout {
                        id: noteColumn
                        width: parent.width
                        spacing: 0
                        Repeater {
                            model: page.controller.notes
                            delegate: ItemDelegate {
                                id: noteEntry
                                required property var modelData
                                required property int index
                                objectName: "digestNote_" + modelData.id
                                Layout.fillWidth: true
                                padding: AppTheme.spacingM
                                Accessible.name: modelData.title
                                onClicked: if (page.navigator) page.navigator.push("noteDetail", { noteId: modelData.id })
                                background: Item {
                                    Rectangle {
                                        visible: noteEntry.index > 0
                                        x: 52
                                        width: parent.width - 52
                                        height: 1
                                        color: AppTheme.divider
                                    }
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: AppTheme.radiusCard
                                        color: noteEntry.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.05) : AppTheme.transparent
                                    }
                                }
                                contentItem: RowLayout {
                                    spacing: AppTheme.spacingM
                                    Icon {
                                        Layout.alignment: Qt.AlignTop
                                        name: noteEntry.modelData.hasAudio ? "mic" : "description"
                                        size: AppTheme.iconSizeDense
                                        color: AppTheme.primary
                                    }
                                    ColumnLayout {
                                        Layout.fillWidth: true
                                        spacing: 2
                                        Label {
                                            Layout.fillWidth: true
                                            text: noteEntry.modelData.title
                                            elide: Text.ElideRight
                                            color: AppTheme.textPrimary
                                            font.pixelSize: AppTheme.fontBody
                                        }
                                        Label {
                                            Layout.fillWidth: true
                                            text: noteEntry.modelData.preview.length > 0 ? noteEntry.modelData.preview : l10n.t.noTranscript
                                            wrapMode: Text.Wrap
                                            maximumLineCount: 2
                                            elide: Text.ElideRight
                                            color: AppTheme.textMuted
                                            font.pixelSize: AppTheme.fontCaption
                                        }
                                    }
                                    Label {
                                        Layout.alignment: Qt.AlignTop
                                        text: noteEntry.modelData.time
                                        color: AppTheme.textMuted
                                        font.pixelSize: AppTheme.fontCaption
                                    }
                                }
                            }
                        }
                        Label {
                            objectName: "digestMoreNotes"
                            visible: page.controller.moreNotes.length > 0
                            Layout.margins: AppTheme.spacingM
                            Layout.leftMargin: 52
                            text: page.controller.moreNotes
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.fontCaption
                        }
                    }
                }

                // Nothing at all.
                EmptyState {
                    objectName: "digestEmptyState"
                    Layout.fillWidth: true
                    Layout.topMargin: AppTheme.spacingXl
                    visible: page.controller.notesCount === 0 && page.controller.tasksCount === 0
                    iconName: "wb_sunny"
                    // A quiet day is a bright one: the sun in the accent, not greyed out.
                    iconColor: AppTheme.alpha(AppTheme.primary, 0.5)
                    title: page.t.emptyTitle
                    text: page.t.emptyText
                }
            }
        }
    }
}
