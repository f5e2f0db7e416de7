import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The home screen's sheets and dialogs: tag filter, move to project, the progress of
// imports and synthesis, the text import, the synthesis choice and result. Each opens
// on its controller's signal, made the first time it is asked for; the screen only places
// this item.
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

    PopupLoader { id: tagFilter; sourceComponent: Component { TagFilterBottomSheet {} } }
    PopupLoader { id: moveSheet; sourceComponent: Component { NoteMoveSheet {} } }
    PopupLoader { id: progress; sourceComponent: Component { ProgressDialog { objectName: "homeProgressDialog" } } }

    PopupLoader {
        id: importTextDialog
        sourceComponent: Component {
            TextInputDialog {
                objectName: "importTextDialog"
                title: l10n.t.importText
                placeholder: l10n.t.importTextHint
                confirmText: l10n.t.save
                multiline: true
                visibleLines: 10
                onSubmitted: text => sheets.screen.imports.importText(text)
            }
        }
    }

    PopupLoader {
        id: synthesisChoice
        sourceComponent: Component {
            BottomSheet {
                id: choice
                objectName: "synthesisChoiceSheet"
                property string lastSynthesized
                ListTile {
                    objectName: "synthesisView"
                    Layout.fillWidth: true
                    iconName: "article"
                    iconColor: AppTheme.primary
                    title: l10n.t.viewSynthesis
                    subtitle: choice.lastSynthesized.length > 0 ? l10n.tr("lastSynthesized", [choice.lastSynthesized]) : ""
                    onClicked: { choice.close(); sheets.screen.synthesis.viewStoredSynthesis() }
                }
                ListTile {
                    objectName: "synthesisRegenerate"
                    Layout.fillWidth: true
                    iconName: "refresh"
                    title: l10n.t.regenerateSynthesis
                    onClicked: { choice.close(); sheets.screen.synthesis.regenerate() }
                }
            }
        }
    }

    PopupLoader { id: synthesisResult; sourceComponent: Component { SynthesisResultBottomSheet {} } }
}
