import QtQuick
import QtQuick.Controls
import Quillora

// The home screen's questions and sheets, opened at the request of its view models and
// answered back to them: confirmations, the style picker, the progress of long steps,
// the project's export sheet and AI context, and the vault's password.
Item {
    id: dialogs
    property var parts   // HomePageParts
    readonly property var selection: parts ? parts.selection : null
    readonly property var projectActions: parts ? parts.projectActions : null
    readonly property var homeNavigation: parts ? parts.navigation : null

    ConfirmDialog {
        id: confirm
        objectName: "homeConfirmDialog"
        property string tone
        destructive: tone === "destructive"
        onAnswered: confirmed => dialogs.selection.answerConfirmation(confirmed)
        onDismissed: dialogs.selection.answerConfirmation(false)
    }
    WritingStylePicker {
        id: stylePicker
        onChosen: styleId => dialogs.selection.chooseStyle(styleId)
        onClosedWithoutChoice: dialogs.selection.stylePickerClosed()
        onManageRequested: if (dialogs.homeNavigation) dialogs.homeNavigation.openSettings("writingStyles")
    }
    ProgressDialog { id: progress; objectName: "homeProgressDialog" }
    ProjectExportSheet {
        id: exportSheet
        onTextRequested: dialogs.projectActions.shareAsText()
        onArchiveRequested: dialogs.projectActions.exportAsZip()
    }
    ProjectContextDialog {
        id: contextDialog
        onSaved: text => dialogs.projectActions.saveContext(text)
        onCleared: dialogs.projectActions.clearContext()
    }
    VaultPasswordDialog {
        id: passwordDialog
        onFinished: password => dialogs.homeNavigation.providePassword(password)
        onCancelled: dialogs.homeNavigation.providePassword("")
    }

    Connections {
        target: dialogs.selection
        function onConfirmationRequested(title, message, confirmText, tone) {
            confirm.title = title
            confirm.message = message
            confirm.confirmText = confirmText
            confirm.tone = tone
            confirm.confirmColor = tone === "destructive" ? AppTheme.error : tone === "warning" ? AppTheme.warning : AppTheme.primary
            confirm.ask()
        }
        function onStylePickerRequested() { stylePicker.showLoading() }
        function onStylesLoaded(styles) { stylePicker.show(styles) }
        function onBusyStarted(text) { progress.show(text) }
        function onBusyEnded() { progress.close() }
    }
    Connections {
        target: dialogs.projectActions
        function onExportSheetRequested(icon, shownNotes) {
            exportSheet.project = { icon: icon, count: shownNotes }
            exportSheet.open()
        }
        function onContextDialogRequested(context) { contextDialog.ask(context) }
        function onBusyStarted(text) { progress.show(text) }
        function onBusyEnded() { progress.close() }
    }
    Connections {
        target: dialogs.homeNavigation
        function onPasswordNeeded() { passwordDialog.ask(VaultPasswordForm.Unlock) }
    }
}
