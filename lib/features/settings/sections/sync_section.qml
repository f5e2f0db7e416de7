import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// Cross-device sync: the encryption notice, then exactly the next step for this device
// (sign in, set up a passphrase, unlock, or the sync actions), and the account tile.
ColumnLayout {
    id: section
    objectName: "syncSection"
    property var controller
    property var navigator
    spacing: AppTheme.spacingS

    Binding { target: section.controller; property: "localeName"; value: l10n.localeName }
    Component.onCompleted: Qt.callLater(function() { if (section.controller) section.controller.start() })

    function say(text, kind) {
        if (section.navigator && section.navigator.snackbars)
            section.navigator.snackbars.showMessage(text, kind, kind === "warning" ? 6000 : 4000)
    }
    function openLogin() { if (section.navigator) section.navigator.push("login", {}) }

    Connections {
        target: section.controller
        function onMessage(text, kind) { section.say(text, kind) }
    }
    Connections {
        target: section.navigator
        ignoreUnknownSignals: true
        // A release of this device's own slot there may have removed the local key.
        function onPageClosed(route, result) { if (route === "activeDevices") section.controller.refreshProbe() }
    }

    Rectangle {
        objectName: "syncEncryptedNotice"
        Layout.fillWidth: true
        implicitHeight: noticeRow.implicitHeight + 2 * AppTheme.spacingM
        radius: AppTheme.radiusField
        color: AppTheme.alpha(AppTheme.primary, 0.08)
        border.color: AppTheme.alpha(AppTheme.primary, 0.3)
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.margins: AppTheme.spacingM
            spacing: AppTheme.spacingM
            Icon { name: "lock"; size: AppTheme.iconSizeDense; color: AppTheme.primary }
            Label {
                Layout.fillWidth: true
                text: l10n.t.syncEncryptedNotice
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
        }
    }

    SyncTile {
        objectName: "syncSignInTile"
        visible: section.controller.step === "signedOut"
        iconName: "login"
        title: l10n.t.syncSignInTitle
        subtitle: l10n.t.syncSignInSubtitle
        onClicked: section.openLogin()
    }

    BusyIndicator {
        objectName: "syncProbing"
        visible: section.controller.step === "probing"
        running: visible
        Layout.alignment: Qt.AlignHCenter
    }

    SyncTile {
        objectName: "syncSetupTile"
        visible: section.controller.step === "setup"
        iconName: "key"
        title: l10n.t.syncSetupTitle
        subtitle: l10n.t.syncSetupSubtitle
        onClicked: passphraseDialog.ask(true)
    }

    SyncTile {
        objectName: "syncUnlockTile"
        visible: section.controller.step === "unlock"
        iconName: "lock_open"
        title: l10n.t.syncUnlockTitle
        subtitle: l10n.t.syncUnlockSubtitle
        onClicked: passphraseDialog.ask(false)
    }

    ColumnLayout {
        visible: section.controller.step === "ready"
        Layout.fillWidth: true
        spacing: 0
        SyncTile {
            objectName: "syncNowTile"
            iconName: section.controller.syncing ? "sync" : "cloud_sync"
            title: section.controller.syncing ? l10n.t.syncingTitle : l10n.t.syncNowTitle
            subtitle: section.controller.reportLine.length > 0 ? section.controller.reportLine : l10n.t.syncTapToSync
            busy: section.controller.syncing
            enabled: !section.controller.syncing
            onClicked: section.controller.runSync()
        }
        RowLayout {
            objectName: "syncWarning"
            visible: section.controller.warningLine.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingM
            Layout.rightMargin: AppTheme.spacingM
            spacing: AppTheme.spacingS
            Icon { name: "warning"; size: AppTheme.iconSizeDense; color: AppTheme.warning }
            Label {
                objectName: "syncWarningText"
                Layout.fillWidth: true
                text: section.controller.warningLine
                color: AppTheme.warning
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
        }
        SyncTile {
            objectName: "syncForceFullTile"
            iconName: "restart_alt"
            title: l10n.t.syncForceFullTitle
            subtitle: l10n.t.syncForceFullSubtitle
            enabled: !section.controller.syncing
            onClicked: forceFullConfirm.ask()
        }
        SyncTile {
            objectName: "syncActiveDevicesTile"
            iconName: "devices"
            title: l10n.t.syncActiveDevicesTitle
            subtitle: l10n.t.syncActiveDevicesTileSubtitle
            onClicked: if (section.navigator) section.navigator.push("activeDevices", {})
        }
        SyncTile {
            objectName: "syncLockTile"
            iconName: "lock"
            title: l10n.t.syncLockTitle
            subtitle: l10n.t.syncLockSubtitle
            onClicked: section.controller.lockDevice()
        }
    }

    SyncTile {
        objectName: "syncAccountTile"
        visible: section.controller.accountTileShown
        Layout.topMargin: AppTheme.spacingS
        iconName: section.controller.signedIn ? "cloud_done" : "cloud"
        iconColor: section.controller.signedIn ? AppTheme.success : AppTheme.textSecondary
        title: section.controller.signedIn ? l10n.t.syncAccountTitle : l10n.t.syncAccountSignedOutTitle
        subtitle: section.controller.accountSubtitle
        chevron: true
        onClicked: section.controller.signedIn ? signOutConfirm.ask() : section.openLogin()
    }

    SyncPassphraseDialog {
        id: passphraseDialog
        controller: section.controller
        onSubmitted: function(passphrase) {
            if (passphraseDialog.setup) section.controller.setUp(passphrase)
            else section.controller.unlock(passphrase)
        }
    }

    ConfirmDialog {
        id: forceFullConfirm
        objectName: "syncForceFullConfirm"
        title: l10n.t.syncForceFullConfirmTitle
        message: l10n.t.syncForceFullConfirmBody
        confirmText: l10n.t.syncForceFullConfirmAction
        onAnswered: function(confirmed) { if (confirmed) section.controller.forceFullSync() }
    }

    ConfirmDialog {
        id: signOutConfirm
        objectName: "syncSignOutConfirm"
        title: l10n.t.syncSignOutTitle
        message: l10n.t.syncSignOutBody
        confirmText: l10n.t.syncSignOutAction
        destructive: true
        onAnswered: function(confirmed) { if (confirmed) section.controller.signOut() }
    }

    // A step of the section: dimmed while it cannot be used, with a spinner while busy.
    component SyncTile: ListTile {
        property bool busy: false
        property bool chevron: false
        Layout.fillWidth: true
        opacity: enabled ? 1.0 : 0.5
        BusyIndicator {
            visible: parent.parent ? busy : false
            running: visible
            width: AppTheme.iconSizeDense
            height: AppTheme.iconSizeDense
        }
        Icon {
            visible: chevron
            name: "chevron_right"
            size: AppTheme.iconSizeDense
            color: AppTheme.textMuted
        }
    }
}
