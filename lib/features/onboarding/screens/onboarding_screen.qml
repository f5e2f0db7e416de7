import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The first-run page until the full set of pages exists: the welcome texts, Continue
// (finishes) and Skip. `controller` is an OnboardingScreenController; the root view
// listens to its `finished` signal.
Page {
    id: page
    objectName: "onboardingScreen"
    required property var controller

    background: Rectangle { color: AppTheme.screenBackground }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16

        Label {
            objectName: "onboardingTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: l10n.t.onboardingWelcomeTitle
            font.pixelSize: 26
            font.bold: true
            color: AppTheme.onBackground
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: l10n.t.onboardingWelcomeDesc
            color: AppTheme.onSurface
            wrapMode: Text.WordWrap
        }
        Repeater {
            model: [l10n.t.onboardingWelcomeStep1, l10n.t.onboardingWelcomeStep2, l10n.t.onboardingWelcomeStep3]
            delegate: Label {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                text: (index + 1) + ". " + modelData
                color: AppTheme.onSurface
            }
        }
        Button {
            objectName: "onboardingContinue"
            Layout.fillWidth: true
            text: l10n.t.onboardingContinue
            highlighted: true
            enabled: !page.controller.busy
            onClicked: page.controller.complete()
        }
        Button {
            objectName: "onboardingSkip"
            Layout.fillWidth: true
            flat: true
            text: l10n.t.onboardingAiSkip
            enabled: !page.controller.busy
            onClicked: page.controller.skip()
        }
    }
}
