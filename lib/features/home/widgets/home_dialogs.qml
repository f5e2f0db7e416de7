import QtQuick
import QtQuick.Controls
import Quillora

// The home screen's questions and sheets, opened at the request of its view models and
// answered back to them: confirmations, the style picker, the progress of long steps,
// the project's export sheet and AI context, and the vault's password. Each is made (and
// its file compiled) the first time it is asked for.
Item {
    id: dialogs
    property var parts   // HomePageParts
    readonly property var selection: parts ? parts.selection : null
    readonly property var projectActions: parts ? parts.projectActions : null
    readonly property var homeNavigation: parts ? parts.navigation : null

    PopupLoader {
        id: confirm
        url: "qrc:/core/widgets/confirm_dialog.qml"
        initialProperties: ({ objectName: "homeConfirmDialog" })
    }
    Connections {
        target: confirm.item
        function onAnswered(confirmed) { dialogs.selection.answerConfirmation(confirmed) }
        function onDismissed() { dialogs.selection.answerConfirmation(false) }
    }

    PopupLoader { id: stylePicker; url: "qrc:/features/notes/widgets/writing_style_picker.qml" }
    Connections {
        target: stylePicker.item
        function onChosen(styleId) { dialogs.selection.chooseStyle(styleId) }
        function onClosedWithoutChoice() { dialogs.selection.stylePickerClosed() }
        function onManageRequested() { if (dialogs.homeNavigation) dialogs.homeNavigation.openSettings("writingStyles") }
    }

    PopupLoader {
        id: progress
        url: "qrc:/core/widgets/progress_dialog.qml"
        initialProperties: ({ objectName: "homeProgressDialog" })
    }

    PopupLoader { id: exportSheet; url: "qrc:/features/notes/widgets/project_export_sheet.qml" }
    Connections {
        target: exportSheet.item
        function onTextRequested() { dialogs.projectActions.shareAsText() }
        function onArchiveRequested() { dialogs.projectActions.exportAsZip() }
    }

    // The menu's "Edit AI Context": its own heading with the head-and-brain icon, the
    // short explanation, and a field of at most six lines.
    PopupLoader {
        id: contextDialog
        url: "qrc:/features/notes/widgets/project_context_dialog.qml"
        initialProperties: ({ headingIcon: "psychology", examples: "", smallExplanation: true, minLines: 3, maxLines: 6 })
    }
    Binding {
        target: contextDialog.item
        when: contextDialog.item !== null
        property: "heading"
        value: l10n.t.editContext
    }
    Binding {
        target: contextDialog.item
        when: contextDialog.item !== null
        property: "explanation"
        value: l10n.t.editContextHint
    }
    Connections {
        target: contextDialog.item
        function onSaved(text) { dialogs.projectActions.saveContext(text) }
        function onCleared() { dialogs.projectActions.clearContext() }
    }

    PopupLoader {
        id: passwordDialog
        url: "qrc:/core/widgets/vault_password_dialog.qml"
        initialProperties: ({ prompt: dialogs.homeNavigation ? dialogs.homeNavigation.passwordPrompt : null })
    }
    Connections {
        target: dialogs.homeNavigation ? dialogs.homeNavigation.passwordPrompt : null
        function onOpened(mode, alternative) { passwordDialog.get().askOffering(mode, alternative) }
    }

    Connections {
        target: dialogs.selection
        function onConfirmationRequested(title, message, confirmText, tone) {
            const dialog = confirm.get()
            dialog.title = title
            dialog.message = message
            dialog.confirmText = confirmText
            dialog.destructive = tone === "destructive"
            dialog.confirmColor = tone === "destructive" ? AppTheme.error : tone === "warning" ? AppTheme.warning : AppTheme.primary
            dialog.ask()
        }
        function onStylePickerRequested() { stylePicker.get().showLoading() }
        function onStylesLoaded(styles) { stylePicker.get().show(styles) }
        function onBusyStarted(text) { progress.get().show(text) }
        function onBusyEnded() { if (progress.item) progress.item.close() }
    }
    Connections {
        target: dialogs.projectActions
        function onExportSheetRequested(icon, shownNotes) {
            const sheet = exportSheet.get()
            sheet.project = { icon: icon, count: shownNotes }
            sheet.open()
        }
        function onContextDialogRequested(context) { contextDialog.get().ask(context) }
        function onBusyStarted(text) { progress.get().show(text) }
        function onBusyEnded() { if (progress.item) progress.item.close() }
    }
}
