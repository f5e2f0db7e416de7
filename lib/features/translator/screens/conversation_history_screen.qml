import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The interpreter's stored conversations; choosing one goes back with its id.
Page {
    id: page
    objectName: "conversationHistoryScreen"
    property var navigator
    property var routeArgs
    property var controller
    property string pendingId
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary

    Component.onCompleted: page.controller.load()
    Connections {
        target: l10n
        function onLanguageChanged() { page.controller.retranslate() }
    }
    Connections {
        target: page.controller
        function onMessage(text, kind) {
            if (page.navigator && page.navigator.snackbars) page.navigator.snackbars.showMessage(text, kind, 4000)
        }
    }

    background: Rectangle { color: AppTheme.screenBackground }
    header: PageHeader {
        title: l10n.t.conversationsTitle
        showBack: true
        onBackClicked: if (page.navigator) page.navigator.back()
    }

    BusyIndicator {
        objectName: "conversationsLoading"
        anchors.centerIn: parent
        visible: page.controller.loading
        running: visible
    }

    EmptyState {
        objectName: "conversationsEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 2 * AppTheme.spacingXl, 420)
        visible: !page.controller.loading && page.controller.count === 0
        iconName: "forum"
        text: l10n.t.conversationsEmpty
    }

    ListView {
        id: list
        objectName: "conversationsList"
        anchors.fill: parent
        anchors.margins: AppTheme.spacingL
        visible: !page.controller.loading && count > 0
        model: page.controller
        spacing: AppTheme.spacingS
        reuseItems: true
        clip: true
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: tile
            required property string conversationId
            required property string title
            required property string subtitle
            objectName: "conversationTile_" + conversationId
            width: ListView.view.width
            padding: AppTheme.spacingM
            Accessible.name: title + ", " + subtitle
            background: Rectangle {
                radius: AppTheme.radiusCard
                color: tile.hovered ? AppTheme.alpha(AppTheme.primary, 0.08) : AppTheme.card
                border.width: tile.visualFocus ? 2 : 0
                border.color: AppTheme.primary
            }
            contentItem: RowLayout {
                spacing: AppTheme.spacingM
                Rectangle {
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: AppTheme.alpha(AppTheme.primary, 0.18)
                    Icon { anchors.centerIn: parent; name: "translate"; color: AppTheme.primary; size: AppTheme.iconSizeDense }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: tile.title
                        color: AppTheme.textPrimary
                        font.pixelSize: AppTheme.fontBody
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "conversationSubtitle"
                        Layout.fillWidth: true
                        text: tile.subtitle
                        color: AppTheme.textMuted
                        font.pixelSize: AppTheme.fontCaption
                        elide: Text.ElideRight
                    }
                }
                IconButton {
                    objectName: "conversationDelete"
                    iconName: "delete_outline"
                    iconColor: AppTheme.error
                    toolTip: l10n.t.delete
                    onClicked: {
                        page.pendingId = tile.conversationId
                        deleteConfirm.ask()
                    }
                }
            }
            onClicked: if (page.navigator) page.navigator.back(tile.conversationId)
        }
    }

    ConfirmDialog {
        id: deleteConfirm
        objectName: "conversationDeleteConfirm"
        title: l10n.t.conversationDeleteTitle
        message: l10n.t.conversationDeleteMessage
        confirmText: l10n.t.delete
        cancelText: l10n.t.cancel
        destructive: true
        onAnswered: function(confirmed) {
            if (confirmed && page.pendingId.length > 0) page.controller.deleteConversation(page.pendingId)
            page.pendingId = ""
        }
        onDismissed: page.pendingId = ""
    }
}
