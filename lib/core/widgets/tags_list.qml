import QtQuick
import Quillora

// A set of tags as a wrapping row of chips, in the order given; an empty set takes no
// room at all. `tags`: [{id, name, color}]. Each chip is named `chipPrefix` + its tag's
// name. With `tappable`, a chip's click emits `tagClicked`; its close mark always
// emits `removeClicked`.
Flow {
    id: list
    property var tags: []
    property bool compact: false
    property bool tappable: false
    property string chipPrefix: ""
    signal tagClicked(var tag)
    signal removeClicked(var tag)

    spacing: 6
    visible: tags.length > 0
    height: tags.length > 0 ? implicitHeight : 0

    Repeater {
        model: list.tags
        delegate: TagChip {
            required property var modelData
            objectName: list.chipPrefix.length > 0 ? list.chipPrefix + modelData.name : ""
            name: modelData.name
            tagColor: modelData.color
            removable: true
            tappable: list.tappable
            compact: list.compact
            onClicked: if (list.tappable) list.tagClicked(modelData)
            onRemoveClicked: list.removeClicked(modelData)
        }
    }
}
