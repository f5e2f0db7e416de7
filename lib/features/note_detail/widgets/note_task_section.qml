import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The note's task: completed with the circle, edited with a tap, deleted.
Rectangle {
    id: section
    required property var page
    readonly property var task: page.task
    readonly property bool completed: task.completed === true
    Layout.fillWidth: true
    radius: AppTheme.radiusCard
    color: AppTheme.alpha(completed ? AppTheme.success : AppTheme.primary, 0.12)
    implicitHeight: row.implicitHeight + 2 * AppTheme.spacingM

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: AppTheme.spacingM
        spacing: AppTheme.spacingM
        Rectangle {
            objectName: "note_task_check"
            implicitWidth: 28; implicitHeight: 28
            radius: 14
            color: section.completed ? AppTheme.success : AppTheme.transparent
            border.width: 2
            border.color: section.completed ? AppTheme.success : AppTheme.primary
            Icon { anchors.centerIn: parent; visible: section.completed; name: "check"; size: 18; color: AppTheme.textPrimary }
            Accessible.role: Accessible.CheckBox
            Accessible.checked: section.completed
            Accessible.name: section.task.title || ""
            TapHandler { onTapped: section.page.toggleTaskComplete() }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "note_task_title"
                Layout.fillWidth: true
                text: section.task.title || ""
                font.strikeout: section.completed
                color: section.completed ? AppTheme.textMuted : AppTheme.textPrimary
                wrapMode: Text.Wrap
            }
            RowLayout {
                visible: section.task.due !== undefined
                Icon { name: "event"; size: 14; color: AppTheme.textSecondary }
                Label {
                    text: section.task.due ? section.task.due.text : ""
                    font.pixelSize: AppTheme.fontCaption
                    color: !section.task.due ? AppTheme.textSecondary
                         : section.task.due.kind === "today" ? AppTheme.warning
                         : section.task.due.kind === "overdue" ? AppTheme.error : AppTheme.textSecondary
                }
            }
            Label {
                visible: (section.task.notes || "").length > 0
                Layout.fillWidth: true
                text: section.task.notes || ""
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                font.pixelSize: AppTheme.fontCaption
                color: AppTheme.textSecondary
            }
            TapHandler { onTapped: section.page.editTask() }
            Accessible.role: Accessible.Button
            Accessible.name: section.task.title || ""
            Accessible.description: l10n.t.edit
        }
        IconButton { iconName: "edit"; toolTip: l10n.t.edit; onClicked: section.page.editTask() }
        IconButton { iconName: "delete"; iconColor: AppTheme.error; toolTip: l10n.t["delete"]; onClicked: section.page.deleteTask() }
    }
}
