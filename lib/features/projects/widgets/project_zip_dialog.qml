import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The archive export's one choice: with or without the recordings (always off at first).
ConfirmDialog {
    id: dialog
    objectName: "projectZipDialog"
    signal exportRequested(bool includeAudio)

    function askFresh() { includeAudio.checked = false; ask() }

    title: l10n.t.exportAsZip
    confirmText: l10n.t.export
    onAnswered: yes => { if (yes) exportRequested(includeAudio.checked) }

    CheckBox {
        id: includeAudio
        objectName: "includeAudioFiles"
        Layout.fillWidth: true
        text: l10n.t.includeAudioFiles
    }
    Label {
        objectName: "includeAudioFilesWarning"
        Layout.fillWidth: true
        visible: includeAudio.checked
        text: l10n.t.includeAudioFilesWarning
        color: AppTheme.warning
        font.pixelSize: AppTheme.fontCaption
        wrapMode: Text.Wrap
    }
}
