import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The bar at the top of a page: an optional back button, the page's title and the
// page's own actions (children of the header go to its right end).
Rectangle {
    id: header
    property string title
    property string subtitle
    property bool showBack: false
    default property alias actions: actionsRow.data
    signal backClicked()

    implicitHeight: 56
    color: AppTheme.appBarBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: header.showBack ? AppTheme.spacingXs : AppTheme.spacingL
        anchors.rightMargin: AppTheme.spacingS
        spacing: AppTheme.spacingS

        IconButton {
            objectName: "pageHeaderBack"
            visible: header.showBack
            iconName: "arrow_back"
            toolTip: l10n.t.back
            onClicked: header.backClicked()
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            Label {
                Layout.fillWidth: true
                text: header.title
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontTitle
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                visible: header.subtitle.length > 0
                text: header.subtitle
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                elide: Text.ElideRight
            }
        }
        Row {
            id: actionsRow
            Layout.alignment: Qt.AlignVCenter
            spacing: AppTheme.spacingXs
        }
    }
}
