import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A spinner with an optional text, centred in the space it is given.
Item {
    id: state
    property string text
    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingXl

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * AppTheme.spacingL)
        spacing: AppTheme.spacingM
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: state.visible
            Accessible.name: state.text
        }
        Label {
            Layout.fillWidth: true
            visible: state.text.length > 0
            text: state.text
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontBody
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
