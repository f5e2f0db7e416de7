import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The style to rewrite a note in: the built-in styles, then the user's own, and the way
// to the settings where they are managed. It opens at once with its progress while the
// styles are read; `chosen` carries the tapped style's id, `closedWithoutChoice` any
// other way out (the close button, Esc, a click outside, the manage-styles link).
BottomSheet {
    id: sheet
    objectName: "writing_style_picker"
    // Opens at 60 % of the window; its handle drags it between 30 % and 85 %.
    heightFraction: 0.6
    minHeightFraction: 0.3
    maxHeightFraction: 0.85
    property var styles: []
    property bool loading: false
    signal chosen(string styleId)
    signal manageRequested()
    signal closedWithoutChoice()

    readonly property var builtInStyles: styles.filter(s => s.builtIn)
    readonly property var customStyles: styles.filter(s => !s.builtIn)
    property bool _chose: false

    function showLoading() { styles = []; loading = true; _chose = false; open() }
    function show(rows) { styles = rows; loading = false; if (!opened) { _chose = false; open() } }
    function choose(id) { _chose = true; close(); chosen(id) }
    onClosed: if (!_chose) closedWithoutChoice()

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingXl
        Layout.rightMargin: AppTheme.spacingM
        Layout.bottomMargin: AppTheme.spacingS
        spacing: AppTheme.spacingM
        Icon { name: "style"; color: AppTheme.primary }
        Label {
            Layout.fillWidth: true
            text: l10n.t.selectWritingStyle
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontHeading + 2
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        IconButton {
            objectName: "writingStylePickerClose"
            iconName: "close"
            toolTip: l10n.t.cancel
            onClicked: sheet.close()
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: AppTheme.divider }

    Item {
        Layout.fillWidth: true
        implicitHeight: Math.max(160, sheet.height - 120)
        visible: sheet.loading
        BusyIndicator { objectName: "writingStylePickerLoading"; anchors.centerIn: parent; running: sheet.loading }
    }

    PickerSectionHeader {
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingM
        objectName: "writingStylePickerBuiltIn"
        visible: !sheet.loading && sheet.builtInStyles.length > 0
        text: l10n.t.styleBuiltIn.toUpperCase()
    }
    Repeater {
        model: sheet.loading ? [] : sheet.builtInStyles
        delegate: StyleTile {}
    }
    PickerSectionHeader {
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingM
        objectName: "writingStylePickerCustom"
        visible: !sheet.loading && sheet.customStyles.length > 0
        text: l10n.t.styleCustom.toUpperCase()
    }
    Repeater {
        model: sheet.loading ? [] : sheet.customStyles
        delegate: StyleTile {}
    }
    Button {
        objectName: "writingStylePickerManage"
        Layout.leftMargin: AppTheme.spacingL
        Layout.topMargin: AppTheme.spacingM
        visible: !sheet.loading
        flat: true
        icon.source: ""
        contentItem: RowLayout {
            spacing: AppTheme.spacingS
            Icon { name: "settings"; size: AppTheme.iconSizeDense; color: AppTheme.primary }
            Label { text: l10n.t.manageWritingStyles; color: AppTheme.primary; font.pixelSize: AppTheme.fontBody }
        }
        Accessible.name: l10n.t.manageWritingStyles
        onClicked: { sheet.close(); sheet.manageRequested() }
    }

    // The section's name small and letter-spaced, as the settings' list of styles shows it.
    component PickerSectionHeader: SectionHeader {
        font.pixelSize: AppTheme.fontCaption
        font.letterSpacing: 1.2
    }

    component StyleTile: ItemDelegate {
        id: tile
        required property var modelData
        readonly property string shownName: modelData.nameKey.length > 0 ? l10n.t[modelData.nameKey] : modelData.name
        objectName: "style_" + modelData.id
        Layout.fillWidth: true
        Layout.leftMargin: AppTheme.spacingL
        Layout.rightMargin: AppTheme.spacingL
        Layout.topMargin: AppTheme.spacingXs
        Accessible.name: modelData.language.length > 0 ? shownName + ", " + l10n.languageName(modelData.language) : shownName
        background: Rectangle {
            radius: AppTheme.radiusCard
            color: tile.hovered ? AppTheme.alpha(AppTheme.textPrimary, 0.1) : AppTheme.card
        }
        onClicked: sheet.choose(modelData.id)
        contentItem: RowLayout {
            spacing: AppTheme.spacingM
            EmojiText { text: tile.modelData.icon; size: 24 }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    Layout.fillWidth: true
                    text: tile.shownName
                    color: AppTheme.textPrimary
                    font.pixelSize: AppTheme.fontBody
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: tile.modelData.language.length > 0
                    text: l10n.languageName(tile.modelData.language)
                    color: AppTheme.textSecondary
                    font.pixelSize: AppTheme.fontCaption
                }
            }
            Icon { name: "chevron_right"; color: AppTheme.textMuted }
        }
    }
}
