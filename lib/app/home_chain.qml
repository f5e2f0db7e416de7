import QtQuick

// The home chain: the listener for rejected models around the home screen.
Item {
    id: chain
    objectName: "homeChain"
    required property var controller   // the home screen's
    required property var rejections   // the rejected-model listener's

    Loader {
        id: listener
        anchors.fill: parent
        Component.onCompleted: setSource("qrc:/features/settings/widgets/model_rejected_listener.qml",
                                         { controller: chain.rejections })
        onLoaded: {
            const home = Qt.createComponent("qrc:/features/home/home_screen.qml")
            home.createObject(listener.item, { controller: chain.controller, "anchors.fill": listener.item })
        }
    }
}
