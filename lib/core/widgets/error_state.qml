import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// A failure in place of content: an error icon, what failed, and a retry button when
// `retryText` is given.
Item {
    id: state
    property string title
    property string message
    property string retryText
    signal retry()
    implicitHeight: column.implicitHeight + 2 * AppTheme.spacingXl

    // Scrolls when the space is shorter than the message.
    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, column.implicitHeight + 2 * AppTheme.spacingL)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(AppTheme.spacingL, (parent.height - implicitHeight) / 2)
        width: Math.min(480, parent.width - 2 * AppTheme.spacingL)
        spacing: AppTheme.spacingS
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 48
            color: AppTheme.error
        }
        Label {
            Layout.fillWidth: true
            visible: state.title.length > 0
            text: state.title
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: state.message.length > 0
            text: state.message
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontBody
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Button {
            objectName: "errorStateRetry"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingS
            Layout.maximumWidth: column.width
            visible: state.retryText.length > 0
            text: state.retryText
            highlighted: true
            onClicked: state.retry()
        }
    }
    }
}
