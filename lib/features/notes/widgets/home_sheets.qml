import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The home screen's sheets and dialogs: tag filter, move to project, the progress of
// imports and synthesis, the text import, the synthesis choice and result. Each opens
// on its controller's signal; the screen only places this item.
Item {
    id: sheets
    required property var screen   // HomeScreenController

    Connections {
        target: sheets.screen
        function onTagFilterRequested(sheet) { tagFilter.show(sheet) }
        function onMoveSheetRequested(sheet) { moveSheet.show(sheet) }
    }
    Connections {
        target: sheets.screen.imports
        function onProgressStarted(text) { progress.show(text) }
        function onProgressEnded() { progress.close() }
        function onTextImportRequested(text, error) {
            importTextDialog.message = error
            importTextDialog.messageIsError = error.length > 0
            importTextDialog.ask(text)
        }
    }
    Connections {
        target: sheets.screen.synthesis
        function onProgressStarted(text) { progress.show(text) }
        function onProgressEnded() { progress.close() }
        function onChoiceRequested(lastSynthesized) {
            synthesisChoice.lastSynthesized = lastSynthesized
            synthesisChoice.open()
        }
        function onResultRequested(sheet) { synthesisResult.show(sheet) }
    }

    TagFilterBottomSheet { id: tagFilter }
    NoteMoveSheet { id: moveSheet }
    ProgressDialog { id: progress; objectName: "homeProgressDialog" }

    TextInputDialog {
        id: importTextDialog
        objectName: "importTextDialog"
        title: l10n.t.importText
        placeholder: l10n.t.importTextHint
        confirmText: l10n.t.save
        multiline: true
        visibleLines: 10
        onSubmitted: text => sheets.screen.imports.importText(text)
    }

    BottomSheet {
        id: synthesisChoice
        objectName: "synthesisChoiceSheet"
        property string lastSynthesized
        ListTile {
            objectName: "synthesisView"
            Layout.fillWidth: true
            iconName: "article"
            iconColor: AppTheme.primary
            title: l10n.t.viewSynthesis
            subtitle: synthesisChoice.lastSynthesized.length > 0 ? l10n.tr("lastSynthesized", [synthesisChoice.lastSynthesized]) : ""
            onClicked: { synthesisChoice.close(); sheets.screen.synthesis.viewStoredSynthesis() }
        }
        ListTile {
            objectName: "synthesisRegenerate"
            Layout.fillWidth: true
            iconName: "refresh"
            title: l10n.t.regenerateSynthesis
            onClicked: { synthesisChoice.close(); sheets.screen.synthesis.regenerate() }
        }
    }

    SynthesisResultBottomSheet { id: synthesisResult }
}
