import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The first-run page until the full onboarding arrives: a welcome and a way on.
Rectangle {
    id: page
    objectName: "firstRunPage"
    color: AppTheme.screenBackground
    signal finished()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: l10n.t.onboardingWelcomeTitle
            color: AppTheme.onBackground
            font.pixelSize: 28
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: l10n.t.onboardingWelcomeDesc
            color: AppTheme.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "firstRunContinue"
            Layout.alignment: Qt.AlignHCenter
            text: l10n.t.onboardingContinue
            highlighted: true
            onClicked: page.finished()
        }
    }
}
