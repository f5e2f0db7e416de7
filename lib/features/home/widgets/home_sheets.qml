import QtQuick
import Quillora

// The home screen's sheets and dialogs: tag filter, move to project, the progress of
// imports and synthesis, the text import, the synthesis choice and result. Each opens
// on its controller's signal, made (and its file compiled) the first time it is asked
// for; the screen only places this item.
Item {
    id: sheets
    required property var screen   // HomeScreenController

    Connections {
        target: sheets.screen
        function onTagFilterRequested(sheet) { tagFilter.get().show(sheet) }
        function onMoveSheetRequested(sheet) { moveSheet.get().show(sheet) }
    }
    Connections {
        target: sheets.screen.imports
        function onProgressStarted(text) { progress.get().show(text) }
        function onProgressEnded() { if (progress.item) progress.item.close() }
        function onTextImportRequested(text, error) {
            const dialog = importTextDialog.get()
            dialog.message = error
            dialog.messageIsError = error.length > 0
            dialog.ask(text)
        }
    }
    Connections {
        target: sheets.screen.synthesis
        function onProgressStarted(text) { progress.get().show(text) }
        function onProgressEnded() { if (progress.item) progress.item.close() }
        function onChoiceRequested(lastSynthesized) {
            const choice = synthesisChoice.get()
            choice.lastSynthesized = lastSynthesized
            choice.open()
        }
        function onResultRequested(sheet) { synthesisResult.get().show(sheet) }
    }

    PopupLoader { id: tagFilter; url: "qrc:/features/home/widgets/tag_filter_bottom_sheet.qml" }
    PopupLoader { id: moveSheet; url: "qrc:/features/notes/widgets/note_move_sheet.qml" }
    PopupLoader {
        id: progress
        url: "qrc:/core/widgets/progress_dialog.qml"
        initialProperties: ({ objectName: "homeProgressDialog" })
    }

    PopupLoader {
        id: importTextDialog
        url: "qrc:/core/widgets/text_input_dialog.qml"
        initialProperties: ({ objectName: "importTextDialog", multiline: true, visibleLines: 10 })
        // Bound, so that the texts follow a change of language while the dialog is kept.
        onLoaded: {
            item.title = Qt.binding(() => l10n.t.importText)
            item.placeholder = Qt.binding(() => l10n.t.importTextHint)
            item.confirmText = Qt.binding(() => l10n.t.save)
        }
    }
    Connections {
        target: importTextDialog.item
        function onSubmitted(text) { sheets.screen.imports.importText(text) }
    }

    PopupLoader { id: synthesisChoice; url: "qrc:/features/home/widgets/synthesis_choice_sheet.qml" }
    Connections {
        target: synthesisChoice.item
        function onViewRequested() { sheets.screen.synthesis.viewStoredSynthesis() }
        function onRegenerateRequested() { sheets.screen.synthesis.regenerate() }
    }

    PopupLoader { id: synthesisResult; url: "qrc:/features/home/widgets/synthesis_result_bottom_sheet.qml" }
}
