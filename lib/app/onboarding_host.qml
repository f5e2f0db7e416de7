import QtQuick
import QtQuick.Controls
import Quillora

// The first-run pages in a navigator of their own, so that the settings can open above
// them and Esc or the mouse's back button close the settings again; the window's
// message bar above them.
Item {
    id: host
    objectName: "onboardingHost"
    required property var navigator

    StackView {
        id: stack
        objectName: "onboardingStack"
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: event => { event.accepted = host.navigator.back() }
        Keys.onBackPressed: event => { event.accepted = host.navigator.back() }
        TapHandler {
            acceptedButtons: Qt.BackButton
            onTapped: host.navigator.back()
        }
        Component.onCompleted: {
            host.navigator.attach(stack, "onboarding")
            stack.forceActiveFocus()
        }
    }

    SnackbarHost {
        queue: host.navigator.snackbars
    }
}
