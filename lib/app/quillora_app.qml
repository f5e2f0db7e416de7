import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The root view: the title bar above the first-run pages or the home screen, on the
// application's dark theme; a progress indicator while the language and the first-run
// status load. The title bar lies above the window's popups: a dialog shades the pages,
// never the bar, and the window can still be moved, minimised or closed.
Rectangle {
    id: root
    objectName: AppKeys.appRoot
    anchors.fill: parent
    color: AppTheme.screenBackground
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.primary: AppTheme.primary

    required property var app

    BusyIndicator {
        objectName: "appLoading"
        anchors.centerIn: parent
        visible: root.app.loading
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: !root.app.loading

        // The bar's place; the bar itself is drawn above the popups' layer.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: root.app.titleBar.barHeight
        }
        Loader {
            id: screen
            objectName: "appScreen"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    Loader {
        id: titleBar
        // A sibling of the popups' layer (Overlay.overlay, at z 1000001) and above it.
        parent: root.parent
        z: 1000002
        x: root.x
        y: root.y
        width: root.width
        height: root.app.titleBar.barHeight
        visible: !root.app.loading
        Component.onCompleted: setSource("qrc:/core/widgets/desktop_title_bar.qml",
                                         { controller: root.app.titleBar })
    }

    // Which screen shows below the title bar.
    property string shown: ""
    function showScreen() {
        const next = root.app.loading ? "" : (root.app.showOnboarding ? "qrc:/app/onboarding_host.qml"
                                                                      : "qrc:/app/home_chain.qml")
        if (next === shown)
            return
        shown = next
        if (next === "")
            screen.source = ""
        else if (root.app.showOnboarding)
            screen.setSource(next, { navigator: root.app.onboarding })
        else
            screen.setSource(next, { navigator: root.app.navigator, rejections: root.app.modelRejected,
                                     appLock: root.app.appLock })
    }
    Connections {
        target: root.app
        function onChanged() { root.showScreen() }
    }
    Component.onCompleted: showScreen()
}
