import QtQuick

// Put inside a first-run control: reports its presses to the pages' controller for the
// diagnostics. It only watches; the control handles its events as usual, and a disabled
// control reports nothing.
PointHandler {
    id: tracker
    required property var controller
    required property string action
    property int pointerId: -1

    acceptedButtons: Qt.AllButtons
    enabled: tracker.parent ? tracker.parent.enabled : true

    onActiveChanged: {
        if (active) {
            pointerId = point.id
            controller.pointerDown(action, point.id, point.scenePressPosition.x, point.scenePressPosition.y,
                                   point.pressedButtons === Qt.LeftButton)
        } else if (pointerId !== -1) {
            controller.pointerUp(pointerId)
            pointerId = -1
        }
    }
    onPointChanged: {
        if (active)
            controller.pointerMove(point.id, point.scenePosition.x, point.scenePosition.y)
    }
    onCanceled: eventPoint => {
        controller.pointerCancel(pointerId)
        pointerId = -1
    }
}
