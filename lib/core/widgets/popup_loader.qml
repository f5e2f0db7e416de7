import QtQuick

// A sheet or dialog made the first time it is asked for, then kept: a screen does not
// build every popup it may open before its first frame. Given a `url`, the popup's file
// is not even compiled before then (a type named inside the screen's own file is compiled
// with the screen); `initialProperties` are what it is made with.
Loader {
    active: false
    property url url
    property var initialProperties: ({})
    // The popup, made now if it was not yet.
    function get() {
        if (!active) {
            active = true
            if (url.toString() !== "") setSource(url, initialProperties)
        }
        return item
    }
}
