import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The devices that may sync this account, newest first; each can be deactivated.
Page {
    id: page
    objectName: "activeDevicesScreen"
    property var navigator
    property var routeArgs
    property var controller
    property int pendingRow: -1

    Binding { target: page.controller; property: "localeName"; value: l10n.localeName }
    Component.onCompleted: page.controller.load()
    Connections {
        target: page.controller
        function onMessage(text, kind) {
            if (page.navigator && page.navigator.snackbars) page.navigator.snackbars.showMessage(text, kind, 4000)
        }
    }

    background: Rectangle { color: AppTheme.screenBackground }
    header: PageHeader {
        title: l10n.t.syncActiveDevicesTitle
        showBack: true
        onBackClicked: if (page.navigator) page.navigator.back()
        IconButton {
            objectName: "activeDevicesReload"
            iconName: "refresh"
            toolTip: l10n.t.syncActiveDevicesTitle
            enabled: !page.controller.loading
            onClicked: page.controller.load()
        }
    }

    LoadingState {
        objectName: "activeDevicesLoading"
        anchors.centerIn: parent
        visible: page.controller.loading
    }

    ListView {
        id: list
        objectName: "activeDevicesList"
        anchors.fill: parent
        anchors.margins: AppTheme.spacingL
        visible: !page.controller.loading
        model: page.controller
        spacing: AppTheme.spacingS
        reuseItems: true
        clip: true
        // Pulling past the top reloads, as on a touch screen.
        onDragEnded: if (contentY < -80) page.controller.load()

        Label {
            objectName: "activeDevicesEmpty"
            visible: list.count === 0
            anchors.horizontalCenter: parent.horizontalCenter
            y: AppTheme.spacingXl
            text: l10n.t.syncActiveDevicesEmpty
            color: AppTheme.textMuted
            font.pixelSize: AppTheme.fontBody
        }

        delegate: Rectangle {
            id: tile
            required property int index
            required property string deviceId
            required property string name
            required property string iconName
            required property bool thisDevice
            required property string lastSeen
            required property string firstSeen
            objectName: "deviceTile_" + deviceId
            width: ListView.view.width
            implicitHeight: row.implicitHeight + 2 * AppTheme.spacingM
            radius: AppTheme.radiusCard
            color: AppTheme.card

            RowLayout {
                id: row
                anchors.fill: parent
                anchors.margins: AppTheme.spacingM
                spacing: AppTheme.spacingM
                Icon { name: tile.iconName; color: AppTheme.textSecondary }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Row {
                        id: nameRow
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingS
                        Label {
                            // As wide as the name, short of the badge; longer names end in "…".
                            width: Math.min(implicitWidth, nameRow.width - (badgeBox.visible ? badgeBox.width + nameRow.spacing : 0))
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.name
                            color: AppTheme.textPrimary
                            font.pixelSize: AppTheme.fontBody
                            font.weight: Font.Bold
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Rectangle {
                            id: badgeBox
                            objectName: "thisDeviceBadge"
                            visible: tile.thisDevice
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: badge.implicitWidth + 2 * AppTheme.spacingS
                            implicitHeight: badge.implicitHeight + AppTheme.spacingXs
                            radius: AppTheme.radiusField
                            color: AppTheme.alpha(AppTheme.primary, 0.15)
                            Label {
                                id: badge
                                anchors.centerIn: parent
                                text: l10n.t.syncActiveDevicesThisDevice
                                color: AppTheme.primary
                                font.pixelSize: AppTheme.fontCaption
                            }
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tile.lastSeen
                        color: AppTheme.textMuted
                        font.pixelSize: AppTheme.fontCaption
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: tile.firstSeen
                        color: AppTheme.textMuted
                        font.pixelSize: AppTheme.fontCaption
                        elide: Text.ElideRight
                    }
                }
                Button {
                    objectName: "deactivateButton"
                    flat: true
                    text: l10n.t.syncDeactivateDevice
                    onClicked: {
                        page.pendingRow = tile.index
                        deactivateConfirm.message = page.controller.confirmBody(tile.index)
                        deactivateConfirm.ask()
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: deactivateConfirm
        objectName: "deactivateConfirm"
        title: l10n.t.syncDeactivateConfirmTitle
        confirmText: l10n.t.syncDeactivateDevice
        destructive: true
        onAnswered: function(confirmed) {
            if (confirmed && page.pendingRow >= 0) page.controller.deactivate(page.pendingRow)
            page.pendingRow = -1
        }
        onDismissed: page.pendingRow = -1
    }
}
