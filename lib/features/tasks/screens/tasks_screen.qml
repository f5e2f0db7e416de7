import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The tasks page: pending, overdue and completed tasks grouped by project; a task is
// completed (with an undo), deleted with a swipe, or opened on its note.
Rectangle {
    id: page
    objectName: "tasksScreen"
    required property var controller
    property var navigator
    color: AppTheme.screenBackground

    Component.onCompleted: controller.reload()

    readonly property var emptyStates: [
        { icon: "task_alt", title: l10n.t.noTasks, hint: l10n.t.createTaskHint },
        { icon: "schedule", title: l10n.t.noOverdueTasks, hint: "" },
        { icon: "check_circle", title: l10n.t.noCompletedTasks, hint: "" }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        PageHeader {
            Layout.fillWidth: true
            title: l10n.t.tasks
            showBack: true
            onBackClicked: if (page.navigator) page.navigator.back()
        }

        // The three lists, one chosen.
        Rectangle {
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            Layout.rightMargin: AppTheme.spacingL
            Layout.bottomMargin: AppTheme.spacingM
            implicitHeight: segments.implicitHeight + 2 * AppTheme.spacingXs
            radius: AppTheme.radiusCard
            color: AppTheme.card
            RowLayout {
                id: segments
                anchors.fill: parent
                anchors.margins: AppTheme.spacingXs
                spacing: AppTheme.spacingXs
                Repeater {
                    model: [
                        l10n.t.pendingTasks + " (" + page.controller.pendingCount + ")",
                        l10n.t.overdueTasks + " (" + page.controller.overdueCount + ")",
                        l10n.t.completedTasks + " (" + page.controller.completedCount + ")"
                    ]
                    delegate: AbstractButton {
                        id: segment
                        required property string modelData
                        required property int index
                        objectName: "taskFilter_" + index
                        readonly property bool selected: page.controller.filter === index
                        readonly property color tint: index === 1 ? AppTheme.error : AppTheme.primary
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        implicitHeight: Math.max(40, segmentLabel.implicitHeight + 2 * AppTheme.spacingS)
                        checkable: true
                        checked: selected
                        Accessible.role: Accessible.PageTab
                        Accessible.name: modelData
                        background: Rectangle {
                            radius: AppTheme.radiusField
                            color: segment.selected ? AppTheme.alpha(segment.tint, 0.25) : AppTheme.transparent
                            border.width: segment.visualFocus ? 2 : 0
                            border.color: segment.tint
                        }
                        contentItem: Label {
                            id: segmentLabel
                            text: segment.modelData
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: AppTheme.fontCaption + 1
                            font.bold: segment.selected
                            color: segment.selected ? segment.tint : AppTheme.textSecondary
                        }
                        onClicked: page.controller.filter = index
                    }
                }
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingXl
            visible: page.controller.loading
            running: visible
        }

        ListView {
            id: list
            objectName: "taskRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.controller.loading
            clip: true
            reuseItems: true
            spacing: AppTheme.spacingS
            bottomMargin: AppTheme.spacingL
            model: page.controller.rows
            // Pulling down past the top reloads.
            onDragEnded: if (contentY < originY - 64) page.controller.reload()
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: entry
                required property var row
                required property int index
                width: list.width
                height: entry.row.kind === "group" ? header.implicitHeight : card.implicitHeight

                RowLayout {
                    id: header
                    visible: entry.row.kind === "group"
                    x: AppTheme.spacingL
                    width: parent.width - 2 * AppTheme.spacingL
                    spacing: AppTheme.spacingS
                    Accessible.role: Accessible.Heading
                    Accessible.name: (entry.row.name || "") + ", " + entry.row.count
                    EmojiText { text: entry.row.icon || ""; size: AppTheme.fontHeading; Layout.topMargin: AppTheme.spacingM }
                    Label {
                        Layout.fillWidth: true
                        Layout.topMargin: AppTheme.spacingM
                        text: entry.row.name || ""
                        elide: Text.ElideRight
                        color: entry.row.color || AppTheme.primary
                        font.pixelSize: AppTheme.fontBody
                        font.bold: true
                    }
                    Rectangle {
                        Layout.topMargin: AppTheme.spacingM
                        radius: height / 2
                        implicitHeight: 20
                        implicitWidth: Math.max(20, groupCount.implicitWidth + AppTheme.spacingM)
                        color: AppTheme.alpha(entry.row.color || AppTheme.primary, 0.25)
                        Label {
                            id: groupCount
                            anchors.centerIn: parent
                            text: entry.row.count || 0
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontCaption
                        }
                    }
                }

                SwipeDelegate {
                    id: card
                    objectName: "taskCard_" + (entry.row.taskId || "")
                    visible: entry.row.kind === "task"
                    x: AppTheme.spacingL
                    width: parent.width - 2 * AppTheme.spacingL
                    padding: AppTheme.spacingM
                    Accessible.name: entry.row.title || ""
                    background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.card }
                    onClicked: page.controller.open(entry.row.taskId)
                    // The keyboard's way to what a swipe does.
                    Keys.onDeletePressed: { deleteDialog.taskId = entry.row.taskId; deleteDialog.ask() }

                    swipe.right: Rectangle {
                        width: parent.width
                        height: parent.height
                        radius: AppTheme.radiusCard
                        color: AppTheme.error
                        Icon {
                            anchors.right: parent.right
                            anchors.rightMargin: AppTheme.spacingXl
                            anchors.verticalCenter: parent.verticalCenter
                            name: "delete"
                            color: AppTheme.textPrimary
                        }
                    }
                    // The card springs back; a confirmed deletion reloads the list.
                    swipe.onCompleted: {
                        deleteDialog.taskId = entry.row.taskId
                        deleteDialog.ask()
                        swipe.close()
                    }

                    contentItem: RowLayout {
                        spacing: AppTheme.spacingM
                        AbstractButton {
                            objectName: "taskToggle_" + (entry.row.taskId || "")
                            implicitWidth: 28
                            implicitHeight: 28
                            Accessible.role: Accessible.CheckBox
                            Accessible.checked: entry.row.completed === true
                            Accessible.name: entry.row.title || ""
                            background: Rectangle {
                                radius: width / 2
                                color: entry.row.completed ? AppTheme.success : AppTheme.transparent
                                border.width: entry.row.completed ? 0 : 2
                                border.color: AppTheme.primary
                            }
                            contentItem: Item {
                                Icon {
                                    anchors.centerIn: parent
                                    visible: entry.row.completed === true
                                    name: "check"
                                    size: 18
                                    color: AppTheme.textPrimary
                                }
                            }
                            onClicked: page.controller.toggle(entry.row.taskId)
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: entry.row.title || ""
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                font.pixelSize: AppTheme.fontBody
                                font.strikeout: entry.row.completed === true
                                color: entry.row.completed ? AppTheme.textMuted : AppTheme.textPrimary
                            }
                            RowLayout {
                                visible: (entry.row.dateText || "").length > 0 || entry.row.hasNotes === true
                                spacing: AppTheme.spacingXs
                                readonly property color tone: entry.row.dateTone === "done" ? AppTheme.success
                                                            : entry.row.dateTone === "overdue" ? AppTheme.error
                                                            : entry.row.dateTone === "today" ? AppTheme.warning
                                                            : AppTheme.textSecondary
                                Icon {
                                    visible: (entry.row.dateText || "").length > 0
                                    name: entry.row.dateTone === "done" ? "check" : "event"
                                    size: 14
                                    color: parent.tone
                                }
                                Label {
                                    visible: (entry.row.dateText || "").length > 0
                                    text: entry.row.dateText || ""
                                    color: parent.tone
                                    font.pixelSize: AppTheme.fontCaption
                                }
                                Icon {
                                    visible: entry.row.hasNotes === true
                                    Layout.leftMargin: (entry.row.dateText || "").length > 0 ? AppTheme.spacingS : 0
                                    name: "notes"
                                    size: 14
                                    color: AppTheme.textMuted
                                }
                            }
                        }
                        Icon { name: "chevron_right"; color: AppTheme.textMuted }
                    }
                }
            }
        }
    }

    EmptyState {
        objectName: "tasksEmptyState"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * AppTheme.spacingXl, 420)
        visible: !page.controller.loading && list.count === 0
        iconName: page.emptyStates[page.controller.filter].icon
        title: page.emptyStates[page.controller.filter].title
        text: page.emptyStates[page.controller.filter].hint
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteTaskDialog"
        property string taskId
        title: l10n.t.delete
        message: l10n.t.deleteTaskConfirm
        confirmText: l10n.t.delete
        destructive: true
        onAnswered: yes => { if (yes) page.controller.deleteTask(taskId) }
    }

    Connections {
        target: page.controller
        function onOpenNote(noteId) { if (page.navigator) page.navigator.push("noteDetail", { noteId: noteId }) }
    }
    // The note page can change or delete the task: reload when it closes.
    Connections {
        target: page.navigator
        ignoreUnknownSignals: true
        function onPageClosed(route) { if (route === "noteDetail") page.controller.reload() }
    }
}
