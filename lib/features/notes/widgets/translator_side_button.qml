import QtQuick
import QtQuick.Controls
import Quillora

// The round button at the home screen's right edge that opens the translator.
IconButton {
    objectName: "translatorSideButton"
    property int size: 56
    implicitWidth: size
    implicitHeight: size
    iconName: "translate"
    iconColor: AppTheme.primary
    fill: AppTheme.alpha(AppTheme.primary, 0.15)
    toolTip: l10n.t.translatorTitle
}
