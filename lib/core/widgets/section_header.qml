import QtQuick
import QtQuick.Controls
import Quillora

// The heading above a group of rows.
Label {
    property bool accent: false
    topPadding: AppTheme.spacingL
    bottomPadding: AppTheme.spacingS
    leftPadding: AppTheme.spacingL
    rightPadding: AppTheme.spacingL
    color: accent ? AppTheme.primary : AppTheme.textSecondary
    font.pixelSize: AppTheme.fontHeading
    font.weight: Font.DemiBold
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
}
