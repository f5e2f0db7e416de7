import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// The sync section on a page of its own, until the settings screen gives it its group.
Page {
    id: page
    objectName: "syncSettingsPage"
    property var navigator
    property var routeArgs
    property var controller

    background: Rectangle { color: AppTheme.screenBackground }
    header: PageHeader {
        title: l10n.t.settingsSyncTitle
        subtitle: l10n.t.settingsSyncSubtitle
        showBack: true
        onBackClicked: if (page.navigator) page.navigator.back()
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth
        SyncSection {
            width: Math.min(scroller.availableWidth - 2 * AppTheme.spacingL, 720)
            x: (scroller.availableWidth - width) / 2
            y: AppTheme.spacingL
            controller: page.controller
            navigator: page.navigator
        }
    }
}
