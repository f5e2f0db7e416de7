import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Keeping the recording out of the automatic clean-up.
RowLayout {
    id: section
    required property var page
    Accessible.role: Accessible.CheckBox
    Accessible.name: l10n.t.keepAudioForever
    Accessible.checked: page.keepAudioForever
    CheckBox {
        objectName: "note_keep_audio_checkbox"
        checked: section.page.keepAudioForever
        onToggled: section.page.setKeepAudio(checked)
    }
    Label {
        Layout.fillWidth: true
        text: l10n.t.keepAudioForever
        color: AppTheme.textPrimary
        wrapMode: Text.Wrap
        TapHandler { onTapped: section.page.setKeepAudio(!section.page.keepAudioForever) }
    }
}
