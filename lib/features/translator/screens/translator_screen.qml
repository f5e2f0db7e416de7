import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The two-sided interpreter: the other person's half above, the user's below. Every
// action waits while a turn is recorded or translated.
Page {
    id: page
    objectName: "translatorScreen"
    property var navigator
    property var routeArgs
    property var controller
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary

    Binding { target: page.controller; property: "uiLanguage"; value: l10n.localeName }
    Component.onCompleted: page.controller.load()

    Connections {
        target: page.controller
        function onPairPickerRequested() { pickerTimer.restart() }
        function onScrollToLatestRequested() { scrollTimer.restart() }
        function onMessage(text, kind) {
            if (page.navigator && page.navigator.snackbars) page.navigator.snackbars.showMessage(text, kind, 3000)
        }
    }
    Connections {
        target: page.navigator
        ignoreUnknownSignals: true
        function onPageClosed(route, result) {
            if (route === "conversationHistory") page.controller.historyClosed(result)
        }
    }
    // After the next frame, once the page is laid out.
    Timer { id: pickerTimer; interval: 16; onTriggered: page.openPicker() }
    Timer { id: scrollTimer; interval: 16; onTriggered: { panelB.scrollToLatest(); panelA.scrollToLatest() } }

    function openPicker() {
        if (page.controller.canChangePair()) picker.openWith()
    }

    background: Rectangle { color: AppTheme.screenBackground }
    header: PageHeader {
        title: l10n.t.translatorTitle
        showBack: true
        onBackClicked: if (page.navigator) page.navigator.back()
        IconButton {
            objectName: "translatorAutoCopy"
            iconName: page.controller.autoCopy ? "assignment_turned_in" : "content_paste"
            iconColor: page.controller.autoCopy ? AppTheme.primary : AppTheme.textPrimary
            toolTip: page.controller.autoCopyToolTip
            enabled: page.controller.idle
            onClicked: page.controller.toggleAutoCopy()
        }
        IconButton {
            objectName: "translatorVoice"
            iconName: page.controller.voiceEnabled ? "volume_up" : "volume_off"
            toolTip: page.controller.voiceEnabled ? l10n.t.translatorVoiceOn : l10n.t.translatorVoiceOff
            enabled: page.controller.idle
            onClicked: page.controller.toggleVoice()
        }
        IconButton {
            objectName: "translatorChangePair"
            iconName: "language"
            toolTip: l10n.t.translatorChangePair
            enabled: page.controller.idle
            onClicked: page.openPicker()
        }
        IconButton {
            objectName: "translatorHistory"
            iconName: "history"
            toolTip: l10n.t.conversationsTitle
            enabled: page.controller.idle
            onClicked: if (page.controller.canOpenHistory() && page.navigator) page.navigator.push("conversationHistory", {})
        }
        IconButton {
            objectName: "translatorNewConversation"
            iconName: "add_comment"
            toolTip: l10n.t.assistantNewConversation
            enabled: page.controller.idle
            onClicked: page.controller.newConversation()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TranslatorSidePanel {
            id: panelB
            objectName: "translatorPanel_b"
            Layout.fillWidth: true
            Layout.fillHeight: true
            side: "b"
            controller: page.controller
            transcript: page.controller.panelB
            languageName: page.controller.languageNameB
            status: page.controller.statusB
            emptyHint: page.controller.emptyHintB
            sideColor: AppTheme.secondary
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
        TranslatorSidePanel {
            id: panelA
            objectName: "translatorPanel_a"
            Layout.fillWidth: true
            Layout.fillHeight: true
            side: "a"
            controller: page.controller
            transcript: page.controller.panelA
            languageName: page.controller.languageNameA
            status: page.controller.statusA
            emptyHint: page.controller.emptyHintA
            sideColor: AppTheme.primary
        }
    }

    TranslatorPairPicker {
        id: picker
        controller: page.controller
    }
}
