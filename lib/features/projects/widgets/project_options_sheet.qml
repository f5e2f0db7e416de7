import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// One user project's options: edit, AI context, synthesis, lock, export and delete. Each
// entry closes the sheet and then asks for its operation.
BottomSheet {
    id: sheet
    objectName: "projectOptions"
    property var project: ({})
    signal editRequested()
    signal contextRequested()
    signal viewSynthesisRequested()
    signal synthesisRequested()
    signal lockRequested()
    signal exportRequested()
    signal deleteRequested()

    function choose(request) { close(); request() }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingXl
        Layout.bottomMargin: AppTheme.spacingM
        spacing: AppTheme.spacingM
        EmojiText { text: sheet.project.icon || ""; size: 32 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                objectName: "projectOptionsName"
                Layout.fillWidth: true
                text: sheet.project.name || ""
                font.bold: true
                font.pixelSize: AppTheme.fontHeading
                color: AppTheme.textPrimary
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
            }
            Label {
                Layout.fillWidth: true
                text: l10n.tr("noteCountLabel", [sheet.project.count || 0])
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontCaption
            }
            Label {
                objectName: "projectOptionsSynthesized"
                Layout.fillWidth: true
                visible: !!sheet.project.synthesizedAt
                text: visible ? l10n.tr("lastSynthesized", [sheet.project.synthesizedAt]) : ""
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                wrapMode: Text.Wrap
            }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }
    ListTile {
        objectName: "projectEditEntry"
        Layout.fillWidth: true
        iconName: "edit"
        title: l10n.t.edit
        onClicked: sheet.choose(sheet.editRequested)
    }
    ListTile {
        objectName: "projectContextEntry"
        Layout.fillWidth: true
        iconName: "psychology"
        iconColor: sheet.project.hasContext ? AppTheme.primary : AppTheme.textSecondary
        title: l10n.t.aiContext
        subtitle: sheet.project.hasContext ? l10n.tr("projectAiContextSetSubtitle", [(sheet.project.context || "").length])
                                           : l10n.t.projectAiContextEmptySubtitle
        onClicked: sheet.choose(sheet.contextRequested)
    }
    ListTile {
        objectName: "projectViewSynthesisEntry"
        Layout.fillWidth: true
        visible: sheet.project.hasSynthesis === true
        iconName: "article"
        title: l10n.t.viewSynthesis
        onClicked: sheet.choose(sheet.viewSynthesisRequested)
    }
    ListTile {
        objectName: "projectSynthesisEntry"
        Layout.fillWidth: true
        iconName: "auto_awesome"
        iconColor: AppTheme.rewrite
        title: sheet.project.hasSynthesis ? l10n.t.regenerateSynthesis : l10n.t.synthesizeProject
        onClicked: sheet.choose(sheet.synthesisRequested)
    }
    ListTile {
        objectName: "projectLockEntry"
        Layout.fillWidth: true
        iconName: sheet.project.locked ? "lock_open" : "lock"
        iconColor: AppTheme.warning
        title: sheet.project.locked ? l10n.t.vaultRemoveLock : l10n.t.vaultLockProject
        onClicked: sheet.choose(sheet.lockRequested)
    }
    ListTile {
        objectName: "projectExportEntry"
        Layout.fillWidth: true
        iconName: "ios_share"
        title: l10n.t.exportProject
        onClicked: sheet.choose(sheet.exportRequested)
    }
    ListTile {
        objectName: "projectDeleteEntry"
        Layout.fillWidth: true
        iconName: "delete"
        destructive: true
        title: l10n.t.delete
        onClicked: sheet.choose(sheet.deleteRequested)
    }
}
