import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Confirming or writing the note's one task: title, optional notes, optional due day.
// A day picked here is due at 23:59 of it; a due moment the user did not touch is
// answered as it came. The primary button needs at least one character of title; Enter
// in either field presses it, Shift+Enter breaks the line.
AppDialog {
    id: dialog
    required property var page
    property string mode: "create"
    property var dueDate: undefined
    // Why a proposed task is missing (the model found none, or could not be asked).
    property string notice
    property string noticeKind
    objectName: "create_task_dialog"

    function show(newMode, proposal) {
        mode = newMode
        notice = proposal.notice || ""
        noticeKind = proposal.noticeKind || ""
        titleField.text = proposal.title || ""
        notesField.text = proposal.notes || ""
        dueDate = proposal.dueDate ? new Date(proposal.dueDate) : undefined
        open()
    }
    function dayText(d) { return l10n.formatDate(d) }
    // The picker offers 365 days back to 1825 days ahead and opens inside that range.
    property date firstDay: new Date()
    property date lastDay: new Date()
    function pickerStart() {
        var now = new Date()
        firstDay = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 365)
        lastDay = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1825)
        var start = dueDate ? new Date(dueDate) : now
        return start < firstDay ? firstDay : (start > lastDay ? lastDay : start)
    }
    function selectable(d) { return d >= firstDay && d <= lastDay }

    defaultButton: confirmButton
    width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
    title: mode === "edit" ? l10n.t.editTask : l10n.t.createTask
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ColumnLayout {
        anchors.fill: parent
        spacing: AppTheme.spacingM
        Label {
            objectName: "task_dialog_notice"
            Layout.fillWidth: true
            visible: dialog.notice.length > 0
            text: dialog.notice
            color: dialog.noticeKind === "error" ? AppTheme.error : AppTheme.textSecondary
            wrapMode: Text.Wrap
        }
        TextArea {
            id: titleField
            objectName: "task_title_field"
            Layout.fillWidth: true
            placeholderText: l10n.t.taskTitle
            wrapMode: TextEdit.Wrap
            Accessible.name: l10n.t.taskTitle
        }
        ListTile {
            objectName: "task_due_row"
            Layout.fillWidth: true
            iconName: "event"
            title: dialog.dueDate ? dialog.dayText(dialog.dueDate) : l10n.t.noDueDate
            subtitle: l10n.t.dueDate
            onClicked: { picker.selected = dialog.pickerStart(); picker.open() }
            // On the way from the title to the notes, opened with Space or Enter.
            focusPolicy: Qt.StrongFocus
            IconButton {
                visible: dialog.dueDate !== undefined
                iconName: "clear"
                toolTip: l10n.t.clear
                onClicked: dialog.dueDate = undefined
            }
        }
        TextArea {
            id: notesField
            objectName: "task_notes_field"
            Layout.fillWidth: true
            placeholderText: l10n.t.taskNotes
            wrapMode: TextEdit.Wrap
            Accessible.name: l10n.t.taskNotes
        }
    }
    footer: DialogButtonBox {
        // The frame's rounded corners show through.
        background: Item {}
        Button {
            text: l10n.t.cancel
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: confirmButton
            objectName: "task_confirm_button"
            text: dialog.mode === "edit" ? l10n.t.save : l10n.t.create
            enabled: titleField.text.length > 0
            highlighted: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: {
        dialog.page.confirmTask(titleField.text, notesField.text.length > 0 ? notesField.text : null,
                                dialog.dueDate ? dialog.dueDate : null)
    }

    Popup {
        id: picker
        objectName: "task_due_picker"
        // The day the calendar stands on: the one marked, the one the keys move and Enter picks.
        property date selected: new Date()
        function pick(date) {
            if (!dialog.selectable(date)) return
            dialog.dueDate = new Date(date.getFullYear(), date.getMonth(), date.getDate(), 23, 59, 0)
            picker.close()
        }
        // By days, or by months to the same day (the last one of a shorter month), kept
        // within the days offered.
        function moveBy(days, months) {
            const from = picker.selected
            let to = new Date(from.getFullYear(), from.getMonth() + months, from.getDate() + days)
            if (months !== 0 && to.getDate() !== from.getDate())
                to = new Date(from.getFullYear(), from.getMonth() + months + 1, 0)
            picker.selected = to < dialog.firstDay ? dialog.firstDay : (to > dialog.lastDay ? dialog.lastDay : to)
        }
        function isSelected(date) {
            return date.getFullYear() === picker.selected.getFullYear() && date.getMonth() === picker.selected.getMonth()
                   && date.getDate() === picker.selected.getDate()
        }
        // The calendar's weekday names and first day of the week: the interface's language.
        property var calendarLocale: Qt.locale(l10n.localeName)
        Material.theme: Material.Dark
        Material.accent: AppTheme.primary
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // Seven columns wide enough for a day's number and a short weekday name.
        width: Math.min(7 * 44 + 2 * AppTheme.spacingM, parent ? parent.width - 2 * AppTheme.spacingL : 336)
        // The dark theme's own dimming is a light grey that washed the whole window.
        Overlay.modal: Rectangle { color: AppTheme.scrim }
        padding: AppTheme.spacingM
        background: Rectangle { color: AppTheme.sheet; radius: AppTheme.radiusCard }
        // Esc closes the picker alone; the task dialog has the keyboard again. The days take
        // the keys as it opens.
        PopupKeyboard { popup: picker; initialFocus: grid }
        ColumnLayout {
            width: parent.width
            RowLayout {
                Layout.fillWidth: true
                IconButton { iconName: "chevron_left"; toolTip: "‹"; onClicked: picker.selected = new Date(picker.selected.getFullYear(), picker.selected.getMonth() - 1, 1) }
                Label {
                    objectName: "task_due_picker_month"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.textPrimary
                    text: l10n.formatMonthYear(picker.selected)
                }
                IconButton { iconName: "chevron_right"; toolTip: "›"; onClicked: picker.selected = new Date(picker.selected.getFullYear(), picker.selected.getMonth() + 1, 1) }
            }
            DayOfWeekRow {
                objectName: "task_due_picker_weekdays"
                Layout.fillWidth: true
                locale: picker.calendarLocale
                // The short name where it fits its column, else the narrow one: Polish
                // short names ran into each other.
                delegate: Label {
                    id: weekday
                    required property var model
                    horizontalAlignment: Text.AlignHCenter
                    text: shortMetrics.width <= width ? model.shortName : model.narrowName
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontCaption
                    TextMetrics { id: shortMetrics; text: weekday.model.shortName; font: weekday.font }
                }
            }
            MonthGrid {
                id: grid
                objectName: "task_due_picker_grid"
                locale: picker.calendarLocale
                month: picker.selected.getMonth()
                year: picker.selected.getFullYear()
                Layout.fillWidth: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Table
                Accessible.name: l10n.t.dueDate
                Accessible.description: dialog.dayText(picker.selected)
                delegate: Label {
                    id: cell
                    required property var model
                    readonly property bool current: picker.isSelected(model.date)
                    // Room for the mark around a two-digit day.
                    topPadding: AppTheme.spacingXs
                    bottomPadding: AppTheme.spacingXs
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: model.day
                    opacity: model.month === grid.month && dialog.selectable(model.date) ? 1 : 0.35
                    color: current && grid.activeFocus ? AppTheme.onPrimary : AppTheme.textPrimary
                    font.bold: current
                    // The marked day: filled while the days have the keys, ringed otherwise.
                    background: Rectangle {
                        visible: cell.current
                        anchors.centerIn: parent
                        width: Math.min(cell.width, cell.height)
                        height: width
                        radius: width / 2
                        color: grid.activeFocus ? AppTheme.primary : AppTheme.transparent
                        border.color: AppTheme.primary
                        border.width: 1
                    }
                }
                onClicked: (date) => picker.pick(date)
                Keys.onPressed: (event) => {
                    switch (event.key) {
                    case Qt.Key_Left: picker.moveBy(-1, 0); break
                    case Qt.Key_Right: picker.moveBy(1, 0); break
                    case Qt.Key_Up: picker.moveBy(-7, 0); break
                    case Qt.Key_Down: picker.moveBy(7, 0); break
                    case Qt.Key_PageUp: picker.moveBy(0, -1); break
                    case Qt.Key_PageDown: picker.moveBy(0, 1); break
                    case Qt.Key_Return:
                    case Qt.Key_Enter:
                    case Qt.Key_Space: picker.pick(picker.selected); break
                    default: return
                    }
                    event.accepted = true
                }
            }
        }
    }
}
