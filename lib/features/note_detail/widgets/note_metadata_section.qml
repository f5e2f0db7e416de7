import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// When the note was recorded, how long it is and how big its recording is; its project
// (a tap moves the note) and the transcribed badge.
ColumnLayout {
    id: section
    required property var page
    spacing: AppTheme.spacingS

    Flow {
        Layout.fillWidth: true
        spacing: AppTheme.spacingM
        Row {
            spacing: AppTheme.spacingXs
            Icon { name: "calendar_today"; size: 16; color: AppTheme.textSecondary }
            Label { text: section.page.recordingTimeText; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
        }
        Row {
            visible: section.page.durationText.length > 0
            spacing: AppTheme.spacingXs
            Icon { name: "schedule"; size: 16; color: AppTheme.textSecondary }
            Label { text: section.page.durationText; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
        }
        Row {
            visible: section.page.fileSizeText.length > 0
            spacing: AppTheme.spacingXs
            Icon { name: "sd_storage"; size: 16; color: AppTheme.textSecondary }
            Label { text: section.page.fileSizeText; color: AppTheme.textSecondary; font.pixelSize: AppTheme.fontCaption }
        }
    }
    RowLayout {
        spacing: AppTheme.spacingS
        ProjectChip {
            visible: section.page.projectChip.kind !== "none"
            objectName: "note_project_chip"
            name: section.page.projectChip.name || ""
            emoji: section.page.projectChip.icon || ""
            projectColor: section.page.projectChip.color || AppTheme.textSecondary
            count: -1
            coloured: section.page.projectChip.kind === "project"
            showArrow: true
            arrowIcon: "edit"
            onClicked: section.page.openMoveSheet()
            Accessible.name: l10n.t.moveToProject
            Accessible.description: name
        }
        Rectangle {
            visible: section.page.isTranscribed
            radius: AppTheme.radiusField
            color: AppTheme.alpha(AppTheme.success, 0.15)
            implicitHeight: badge.implicitHeight + AppTheme.spacingXs * 2
            implicitWidth: badge.implicitWidth + AppTheme.spacingS * 2
            Row {
                id: badge
                anchors.centerIn: parent
                spacing: AppTheme.spacingXs
                Icon { name: "check_circle"; size: 14; color: AppTheme.success }
                Label { text: l10n.t.transcribed; color: AppTheme.success; font.pixelSize: AppTheme.fontCaption }
            }
        }
    }
}
