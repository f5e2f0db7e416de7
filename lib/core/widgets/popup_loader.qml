import QtQuick

// A sheet or dialog made the first time it is asked for, then kept: a screen does not
// build every popup it may open before its first frame.
Loader {
    active: false
    // The popup, made now if it was not yet.
    function get() {
        active = true
        return item
    }
}
