import QtQuick
import QtQuick.Controls
import Quillora

// The home chain: the listener for rejected models around the navigator's pages, whose
// first page is the home screen, and the window's message bar above them. Esc and the
// mouse's back button go back.
Item {
    id: chain
    objectName: "homeChain"
    required property var navigator    // the window's
    required property var rejections   // the rejected-model listener's
    property var appLock: null         // the app lock's wrapper; none: never locked

    readonly property bool lockLoading: appLock !== null && appLock.loading
    readonly property bool locked: appLock !== null && appLock.locked

    Loader {
        id: listener
        anchors.fill: parent
        // Nothing of the notes shows while the application is locked.
        visible: !chain.lockLoading && !chain.locked
        Component.onCompleted: setSource("qrc:/features/settings/widgets/model_rejected_listener.qml",
                                         { controller: chain.rejections })
        onLoaded: {
            stack.parent = listener.item
            chain.navigator.attach(stack, "home")
            stack.forceActiveFocus()
        }
    }

    StackView {
        id: stack
        objectName: "navigatorStack"
        anchors.fill: parent
        focus: true
        Keys.onEscapePressed: event => { event.accepted = chain.navigator.back() }
        Keys.onBackPressed: event => { event.accepted = chain.navigator.back() }
        TapHandler {
            acceptedButtons: Qt.BackButton
            onTapped: chain.navigator.back()
        }
    }

    BusyIndicator {
        objectName: "appLockLoading"
        anchors.centerIn: parent
        visible: chain.lockLoading
        running: visible
    }

    Loader {
        id: lockScreen
        objectName: "appLockScreen"
        anchors.fill: parent
        active: chain.locked
        focus: active
        sourceComponent: LockScreen { controller: chain.appLock.createLockScreen(lockScreen) }
    }

    // The rejected-model sheet opens over the page on top, as a popup of that page; its
    // "Choose model" leads to the model settings, or back to the settings already open.
    Binding {
        target: listener.item
        when: listener.status === Loader.Ready
        property: "page"
        value: stack.currentItem
    }
    Connections {
        target: chain.rejections
        function onOpenSettingsRequested(section) { chain.navigator.pushOnce("settings", { section: section }) }
    }

    SnackbarHost {
        queue: chain.navigator.snackbars
    }
}
