import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Whether task reminders come, and at what time of day.
ColumnLayout {
    id: root
    required property var cleanup
    Layout.fillWidth: true
    spacing: 0

    SwitchTile {
        objectName: "settingsTaskReminders"
        Layout.fillWidth: true
        iconName: "notifications"
        title: l10n.t.enableTaskReminders
        subtitle: l10n.t.taskRemindersDescription
        checked: root.cleanup.remindersEnabled
        onChangeRequested: (value) => root.cleanup.setRemindersEnabled(value)
    }
    Rectangle {
        visible: root.cleanup.remindersEnabled
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingL
        Layout.rightMargin: AppTheme.spacingL
        implicitHeight: 1
        color: AppTheme.divider
    }
    ListTile {
        objectName: "settingsReminderTime"
        visible: root.cleanup.remindersEnabled
        Layout.fillWidth: true
        iconName: "schedule"
        iconColor: AppTheme.primary
        title: l10n.t.reminderTime
        Accessible.role: Accessible.Button
        Accessible.name: l10n.t.reminderTime
        Accessible.description: root.cleanup.reminderTimeText
        onClicked: timePicker.openAt(root.cleanup.reminderHour, root.cleanup.reminderMinute)
        Rectangle {
            implicitWidth: timeLabel.implicitWidth + 2 * AppTheme.spacingM
            implicitHeight: 28
            radius: AppTheme.radiusField
            color: AppTheme.alpha(AppTheme.primary, 0.15)
            Label {
                id: timeLabel
                objectName: "settingsReminderTimeText"
                anchors.centerIn: parent
                text: root.cleanup.reminderTimeText
                color: AppTheme.primary
                font.bold: true
            }
        }
    }

    // The time of day as two wheels; OK reports it, Cancel or Esc reports nothing.
    AppDialog {
        id: timePicker
        objectName: "settingsReminderTimePicker"
        title: l10n.t.reminderTime
        standardButtons: Dialog.Ok | Dialog.Cancel
        function openAt(hour, minute) {
            hours.currentIndex = hour
            minutes.currentIndex = minute
            open()
        }
        onAccepted: root.cleanup.setReminderTime(hours.currentIndex, minutes.currentIndex)
        contentItem: RowLayout {
            spacing: AppTheme.spacingS
            component Wheel: Tumbler {
                id: wheel
                implicitWidth: 64
                implicitHeight: 160
                visibleItemCount: 5
                function step(by) {
                    if (count > 0) currentIndex = ((currentIndex + by) % count + count) % count
                }
                // Above the wheel's own view: a drag moves it row by row, a click on a
                // value above or below the chosen one chooses it, and the mouse wheel
                // moves one row a notch (a touchpad's smaller steps add up to one).
                MouseArea {
                    anchors.fill: parent
                    z: 1
                    readonly property real rowHeight: wheel.availableHeight / wheel.visibleItemCount
                    property real startY: 0
                    property int startIndex: 0
                    property bool dragged: false
                    property real pendingWheel: 0
                    onPressed: (mouse) => { startY = mouse.y; startIndex = wheel.currentIndex; dragged = false }
                    onPositionChanged: (mouse) => {
                        const rows = Math.round((startY - mouse.y) / rowHeight)
                        if (rows !== 0) dragged = true
                        if (dragged) wheel.step(startIndex + rows - wheel.currentIndex)
                    }
                    onClicked: (mouse) => { if (!dragged) wheel.step(Math.round((mouse.y - height / 2) / rowHeight)) }
                    onWheel: (event) => {
                        pendingWheel += event.angleDelta.y
                        while (Math.abs(pendingWheel) >= 120) {
                            wheel.step(pendingWheel > 0 ? -1 : 1)
                            pendingWheel -= pendingWheel > 0 ? 120 : -120
                        }
                    }
                }
                delegate: Component {
                    Label {
                        id: value
                        required property int index
                        required property var modelData
                        objectName: wheel.objectName + "_" + index
                        text: String(modelData).padStart(2, "0")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: Tumbler.tumbler.currentIndex === index ? AppTheme.primary : AppTheme.textSecondary
                        font.pixelSize: AppTheme.fontTitle
                        opacity: 1.0 - Math.abs(Tumbler.displacement) / (Tumbler.tumbler.visibleItemCount / 2)
                    }
                }
            }
            Wheel { id: hours; objectName: "settingsReminderHours"; model: 24 }
            Label { text: ":"; color: AppTheme.textPrimary; font.pixelSize: AppTheme.fontTitle }
            Wheel { id: minutes; objectName: "settingsReminderMinutes"; model: 60 }
        }
    }
}
