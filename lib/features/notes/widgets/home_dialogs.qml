import QtQuick
import QtQuick.Controls
import Quillora

// The home screen's questions and sheets, opened at the request of its view models and
// answered back to them: confirmations, the style picker, the progress of long steps,
// the project's export sheet and AI context, and the vault's password. Each is made the
// first time it is asked for.
Item {
    id: dialogs
    property var parts   // HomePageParts
    readonly property var selection: parts ? parts.selection : null
    readonly property var projectActions: parts ? parts.projectActions : null
    readonly property var homeNavigation: parts ? parts.navigation : null

    PopupLoader {
        id: confirm
        sourceComponent: Component {
            ConfirmDialog {
                objectName: "homeConfirmDialog"
                property string tone
                destructive: tone === "destructive"
                onAnswered: confirmed => dialogs.selection.answerConfirmation(confirmed)
                onDismissed: dialogs.selection.answerConfirmation(false)
            }
        }
    }
    PopupLoader {
        id: stylePicker
        sourceComponent: Component {
            WritingStylePicker {
                onChosen: styleId => dialogs.selection.chooseStyle(styleId)
                onClosedWithoutChoice: dialogs.selection.stylePickerClosed()
                onManageRequested: if (dialogs.homeNavigation) dialogs.homeNavigation.openSettings("writingStyles")
            }
        }
    }
    PopupLoader { id: progress; sourceComponent: Component { ProgressDialog { objectName: "homeProgressDialog" } } }
    PopupLoader {
        id: exportSheet
        sourceComponent: Component {
            ProjectExportSheet {
                onTextRequested: dialogs.projectActions.shareAsText()
                onArchiveRequested: dialogs.projectActions.exportAsZip()
            }
        }
    }
    PopupLoader {
        id: contextDialog
        sourceComponent: Component {
            ProjectContextDialog {
                onSaved: text => dialogs.projectActions.saveContext(text)
                onCleared: dialogs.projectActions.clearContext()
            }
        }
    }
    PopupLoader {
        id: passwordDialog
        sourceComponent: Component {
            VaultPasswordDialog {
                onFinished: password => dialogs.homeNavigation.providePassword(password)
                onCancelled: dialogs.homeNavigation.providePassword("")
            }
        }
    }

    Connections {
        target: dialogs.selection
        function onConfirmationRequested(title, message, confirmText, tone) {
            const dialog = confirm.get()
            dialog.title = title
            dialog.message = message
            dialog.confirmText = confirmText
            dialog.tone = tone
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
    Connections {
        target: dialogs.homeNavigation
        function onPasswordNeeded() { passwordDialog.get().ask(VaultPasswordForm.Unlock) }
    }
}
