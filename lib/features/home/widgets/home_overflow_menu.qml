import QtQuick
import QtQuick.Controls
import Quillora

// The "more" button and its menu; the entries and what they run come from the view
// model (HomeOverflowMenu in C++).
IconButton {
    id: button
    objectName: "homeOverflowButton"
    property var menu
    iconName: "more_vert"
    toolTip: l10n.t.moreOptions
    onClicked: menuLoader.get().open()

    PopupLoader {
        id: menuLoader
        url: "qrc:/features/home/widgets/home_overflow_popup.qml"
        initialProperties: ({ opener: button })
        onLoaded: item.menu = Qt.binding(() => button.menu)
    }
}
