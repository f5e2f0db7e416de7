import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One choice of the first-run pages: an icon, a bold title, a description and a chevron;
// the recommended one has the accent border and a badge. `controller` and `trackedAction` feed
// the press diagnostics.
AbstractButton {
    id: card
    property string iconName
    property string title
    property string description
    property bool recommended: false
    property var controller: null
    property string trackedAction

    Layout.fillWidth: true
    padding: AppTheme.spacingL
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: title
    Accessible.description: description

    background: Rectangle {
        radius: AppTheme.radiusCard
        color: card.hovered ? AppTheme.alpha(AppTheme.primary, 0.08) : AppTheme.card
        border.width: card.recommended ? 2 : (card.visualFocus ? 2 : 1)
        border.color: card.recommended || card.visualFocus ? AppTheme.primary : AppTheme.divider
    }

    contentItem: RowLayout {
        id: row
        spacing: AppTheme.spacingM
        Icon {
            name: card.iconName
            color: AppTheme.primary
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: AppTheme.spacingXs
            // The badge stands right after the title's last word, however wide the card is:
            // the title leaves room for it and the badge follows the drawn text.
            Label {
                id: titleLabel
                Layout.fillWidth: true
                rightPadding: card.recommended ? recommendedBadge.width + AppTheme.spacingS : 0
                text: card.title
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontHeading
                font.bold: true
                wrapMode: Text.Wrap
                FontMetrics { id: titleMetrics; font: titleLabel.font }
                Rectangle {
                    id: recommendedBadge
                    visible: card.recommended
                    x: titleLabel.leftPadding + titleLabel.contentWidth + AppTheme.spacingS
                    y: titleLabel.topPadding + (titleMetrics.height - height) / 2
                    radius: AppTheme.radiusField
                    color: AppTheme.alpha(AppTheme.primary, 0.2)
                    width: badge.implicitWidth + 2 * AppTheme.spacingS
                    height: badge.implicitHeight + AppTheme.spacingXs
                    Label {
                        id: badge
                        anchors.centerIn: parent
                        text: l10n.t.onboardingRecommended
                        color: AppTheme.primary
                        font.pixelSize: AppTheme.fontCaption
                        font.bold: true
                    }
                }
            }
            Label {
                Layout.fillWidth: true
                text: card.description
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
            }
        }
        Icon {
            name: "chevron_right"
            color: AppTheme.textMuted
        }
    }

    OnboardingPressTracker {
        controller: card.controller
        action: card.trackedAction
        enabled: card.enabled && card.controller !== null
    }
}
