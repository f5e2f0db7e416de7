import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillora

// The frame every dialog shares: modal, centred on the window above all pages, on the
// dark theme, with the keyboard a person expects (PopupKeyboard): the typing in
// `initialFocus` or the first field as it opens, Tab from field to field, Esc closing
// this dialog only, and Enter that no control took pressing `defaultButton`.
Dialog {
    id: dialog
    property Item initialFocus: null
    property Item defaultButton: null

    // On the window's overlay, wherever it is declared: sized and centred on the window.
    parent: Overlay.overlay
    anchors.centerIn: parent
    // Inside the window and clear of its title bar, which lies above every popup: a
    // dialog taller than the room left is moved and shortened to fit.
    margins: 0
    topMargin: AppTheme.titleBarHeight
    modal: true
    // A popup in the overlay does not inherit the page's theme.
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    Material.background: AppTheme.sheet
    Overlay.modal: Rectangle { color: AppTheme.scrim }
    background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }

    PopupKeyboard { popup: dialog; initialFocus: dialog.initialFocus; defaultButton: dialog.defaultButton }
}
