import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// Shows its child unchanged and, when the controller opens a sheet for a rejected
// language model, a bottom sheet that explains it and leads to the model settings.
// `controller` is a ModelRejectedListenerController; every way of closing the sheet
// (a button, dragging it down, a tap outside, a page pushed over it) tells it so.
Item {
    id: listener
    objectName: "modelRejectedListener"
    required property var controller
    // The page on top, which the sheet opens over and belongs to, so that a page pushed
    // above it closes it. None: rejections are dropped.
    property Item page: holder
    default property alias content: holder.data

    readonly property bool canShow: visible && page !== null
    property var openSheet: null

    Item {
        id: holder
        anchors.fill: parent
    }

    Component.onCompleted: controller.shown = canShow
    Component.onDestruction: controller.shown = false
    onCanShowChanged: {
        controller.shown = canShow
        if (!canShow) dismiss()
    }

    function dismiss() {
        const open = listener.openSheet
        listener.openSheet = null
        if (open) open.close()
    }
    // The sheet `closing` is gone, whichever way; the controller hears it once.
    function settle(closing) {
        if (listener.openSheet !== closing) return
        listener.openSheet = null
        listener.controller.sheetClosed()
    }

    Connections {
        target: listener.controller
        function onSheetChanged() {
            if (!listener.controller.sheetOpen) {
                listener.dismiss()
            } else if (!listener.openSheet) {
                listener.openSheet = sheetComponent.createObject(listener.page)
                listener.openSheet.open()
            }
        }
    }

    Component {
        id: sheetComponent
        Drawer {
            id: rejectedSheet
            objectName: "modelRejectedSheet"
            parent: Overlay.overlay
            // A popup in the overlay does not inherit the page's theme.
            Material.theme: Material.Dark
            Material.accent: AppTheme.primary
            edge: Qt.BottomEdge
            width: listener.width
            modal: true
            // Esc and the keys stay with this sheet while it shows.
            PopupKeyboard { popup: rejectedSheet }
            onClosed: {
                listener.settle(rejectedSheet)
                rejectedSheet.destroy()
            }
            Component.onDestruction: listener.settle(rejectedSheet)
            background: Rectangle {
                color: AppTheme.surface
                radius: 16
                // Only the top corners are rounded.
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: parent.radius
                    color: parent.color
                }
            }

            ColumnLayout {
                width: parent.width
                spacing: 12

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    width: 40; height: 4; radius: 2
                    color: Qt.rgba(1, 1, 1, 0.3)
                }
                Label {
                    objectName: "modelRejectedIcon"
                    Layout.alignment: Qt.AlignHCenter
                    text: "\u26A0"
                    font.pixelSize: 40
                    color: listener.controller.hasReplacement ? AppTheme.warning : AppTheme.error
                }
                Label {
                    objectName: "modelRejectedTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: l10n.t.modelRejectedTitle
                    font.bold: true
                    font.pixelSize: 18
                    color: AppTheme.onSurface
                }
                Label {
                    objectName: "modelRejectedBody"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: AppTheme.onSurface
                    text: listener.controller.hasReplacement
                          ? l10n.tr("modelRejectedFallbackBody", [listener.controller.providerName,
                                    listener.controller.rejectedModelId, listener.controller.replacementModelId])
                          : l10n.tr("modelRejectedFailedBody", [listener.controller.providerName,
                                    listener.controller.rejectedModelId])
                }
                Label {
                    objectName: "modelRejectedMessage"
                    visible: listener.controller.providerMessage.length > 0
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    opacity: 0.6
                    color: AppTheme.onSurface
                    text: listener.controller.providerMessage
                }
                Button {
                    objectName: "modelRejectedChooseModel"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    highlighted: true
                    text: l10n.t.modelRejectedChooseModel
                    onClicked: listener.controller.chooseModel()
                }
                Button {
                    objectName: "modelRejectedClose"
                    Layout.fillWidth: true
                    Layout.leftMargin: 24
                    Layout.rightMargin: 24
                    Layout.bottomMargin: 16
                    flat: true
                    text: l10n.t.cancel
                    onClicked: rejectedSheet.close()
                }
            }
        }
    }
}
