import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

// The first-run pages over an OnboardingScreenController: welcome, the provider choice,
// the optional AI page and the features, with a skip control above them and the page
// dots below. Pages change by their buttons or by a swipe.
Page {
    id: page
    objectName: "onboardingScreen"
    required property var controller
    property var navigator
    readonly property var capture: controller.keyCapture

    background: Rectangle { color: AppTheme.screenBackground }

    component PageColumn: Flickable {
        id: flick
        default property alias content: column.data
        clip: true
        contentWidth: width
        contentHeight: column.implicitHeight + 2 * AppTheme.spacingXl
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            x: (flick.width - width) / 2
            y: AppTheme.spacingXl
            width: Math.min(flick.width - 2 * AppTheme.spacingXl, 560)
            spacing: AppTheme.spacingL
        }
    }

    component PageIcon: Icon {
        Layout.alignment: Qt.AlignHCenter
        size: 64
        color: AppTheme.primary
    }

    component PageTitle: Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.textPrimary
        font.pixelSize: AppTheme.fontTitle + 4
        font.bold: true
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    component PageText: Label {
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        color: AppTheme.textSecondary
        font.pixelSize: AppTheme.fontBody
        wrapMode: Text.Wrap
    }

    component StepRow: RowLayout {
        property int number
        property string iconName
        property string text
        Layout.fillWidth: true
        spacing: AppTheme.spacingM
        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: 16
            color: AppTheme.alpha(AppTheme.primary, 0.2)
            Label {
                anchors.centerIn: parent
                text: number
                color: AppTheme.primary
                font.bold: true
            }
        }
        Icon { name: iconName; color: AppTheme.primary }
        Label {
            Layout.fillWidth: true
            text: parent.text
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
        }
    }

    // One feature: its icon and its text, read out as one static text. Anchored rather
    // than in a row layout: a wrapping text there keeps the height of its first, narrow
    // layout.
    component FeatureItem: Item {
        id: feature
        property string iconName
        property string text
        Layout.fillWidth: true
        implicitHeight: Math.max(AppTheme.iconSize, featureText.implicitHeight)
        Icon {
            id: featureIcon
            anchors.verticalCenter: parent.verticalCenter
            name: feature.iconName
            color: AppTheme.primary
        }
        Label {
            id: featureText
            anchors.left: featureIcon.right
            anchors.leftMargin: AppTheme.spacingM
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: feature.text
            color: AppTheme.textPrimary
            font.pixelSize: AppTheme.fontBody
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // Made the first time `needed` holds and kept from then on: the first page shows none of
    // the other pages and popups, and a page once made keeps what was typed into it.
    component MadeWhenNeeded: Loader {
        property bool needed
        active: false
        onNeededChanged: if (needed) active = true
        Component.onCompleted: if (needed) active = true
    }

    // A page of its own turn, or beside the shown one while the user drags towards it.
    component LaterPage: MadeWhenNeeded {
        needed: SwipeView.isCurrentItem
                || (!!SwipeView.view && SwipeView.view.contentItem.dragging
                    && (SwipeView.isNextItem || SwipeView.isPreviousItem))
    }

    component WideButton: Button {
        id: wide
        property string trackedAction
        Layout.fillWidth: true
        Layout.topMargin: AppTheme.spacingS
        highlighted: true
        OnboardingPressTracker { controller: page.controller; action: wide.trackedAction }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: AppTheme.spacingS
            Item { Layout.fillWidth: true }
            Button {
                id: skip
                objectName: "onboarding-skip"
                flat: true
                text: l10n.t.onboardingSkip
                Material.foreground: AppTheme.textMuted
                onClicked: page.controller.skip()
                OnboardingPressTracker { controller: page.controller; action: "skip" }
            }
        }

        SwipeView {
            id: swipe
            objectName: "onboardingPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            onCurrentIndexChanged: page.controller.showPage(currentIndex)
            Component.onCompleted: if (contentItem.highlightMoveDuration !== undefined) contentItem.highlightMoveDuration = 300

            PageColumn {
                objectName: "onboardingWelcomePage"
                PageIcon { name: "mic"; size: 80 }
                PageTitle { objectName: "onboardingTitle"; text: l10n.t.onboardingWelcomeTitle }
                PageText { text: l10n.t.onboardingWelcomeDesc }
                StepRow { number: 1; iconName: "mic"; text: l10n.t.onboardingWelcomeStep1 }
                StepRow { number: 2; iconName: "text_fields"; text: l10n.t.onboardingWelcomeStep2 }
                StepRow { number: 3; iconName: "auto_awesome"; text: l10n.t.onboardingWelcomeStep3 }
                WideButton {
                    objectName: "onboardingContinue"
                    trackedAction: "welcomeContinue"
                    text: l10n.t.onboardingContinue
                    onClicked: page.controller.nextPage()
                }
            }

            LaterPage {
                sourceComponent: PageColumn {
                    objectName: "onboardingProviderPage"
                    PageIcon { name: "auto_awesome" }
                    PageTitle { text: l10n.t.groqOnboardingTitle }
                    PageText { text: l10n.t.groqOnboardingSubtitle }
                    GroqKeyCard {
                        capture: page.capture
                        controller: page.controller
                        onSavedClicked: page.controller.continueAfterSetup()
                    }
                    OnboardingOptionCard {
                        objectName: "onboardingOwnProvider"
                        iconName: "tune"
                        title: l10n.t.groqOnboardingOwnProviderTitle
                        description: l10n.t.groqOnboardingOwnProviderDescription
                        controller: page.controller
                        trackedAction: "openProviderSettings"
                        onClicked: page.controller.openProviderSettings()
                    }
                    OnboardingOptionCard {
                        objectName: "onboardingWhisper"
                        iconName: "download"
                        title: l10n.t.onboardingTranscWhisper
                        description: l10n.t.onboardingTranscWhisperDesc
                        controller: page.controller
                        trackedAction: "downloadWhisper"
                        onClicked: page.controller.downloadWhisper()
                    }
                    OnboardingOptionCard {
                        objectName: "onboardingLater"
                        iconName: "schedule"
                        title: l10n.t.onboardingTranscLater
                        description: l10n.t.onboardingTranscLaterDesc
                        controller: page.controller
                        trackedAction: "setupLater"
                        onClicked: page.controller.setUpLater()
                    }
                    OnboardingOptionCard {
                        objectName: "onboardingDemo"
                        visible: page.controller.showDemoCard
                        enabled: !page.controller.importingDemo
                        iconName: "cloud_download"
                        title: l10n.t.onboardingDemoImportCardTitle
                        description: l10n.t.onboardingDemoImportCardSubtitle
                        controller: page.controller
                        trackedAction: "importDemo"
                        onClicked: page.controller.importDemo()
                    }
                }
            }

            LaterPage {
                sourceComponent: PageColumn {
                    objectName: "onboardingAiPage"
                    PageIcon { name: "auto_awesome" }
                    PageTitle { text: l10n.t.onboardingAiTitle }
                    PageText { text: l10n.t.onboardingAiDesc }
                    OnboardingOptionCard {
                        objectName: "onboardingGemini"
                        recommended: true
                        iconName: "smart_toy"
                        title: l10n.t.onboardingAiGemini
                        description: page.controller.aiStudioAddress
                        controller: page.controller
                        trackedAction: "openAiSettings"
                        onClicked: page.controller.openAiSettings()
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: AppTheme.spacingS
                        Icon { name: "help_outline"; size: AppTheme.iconSizeDense; color: AppTheme.textMuted }
                        Label {
                            Layout.fillWidth: true
                            text: l10n.t.onboardingAiHowToGet
                            color: AppTheme.textMuted
                            font.pixelSize: AppTheme.fontBody
                            wrapMode: Text.Wrap
                        }
                    }
                    Button {
                        id: skipAi
                        objectName: "onboardingSkipAi"
                        Layout.alignment: Qt.AlignHCenter
                        flat: true
                        text: l10n.t.onboardingAiSkip
                        onClicked: page.controller.nextPage()
                        OnboardingPressTracker { controller: page.controller; action: "skipAi" }
                    }
                }
            }

            LaterPage {
                sourceComponent: PageColumn {
                    objectName: "onboardingFeaturesPage"
                    PageIcon { name: "star" }
                    PageTitle { text: l10n.t.onboardingFeaturesTitle }
                    Repeater {
                        model: page.controller.featureRows
                        FeatureItem {
                            required property var modelData
                            iconName: modelData.icon
                            text: l10n.t[modelData.textKey]
                        }
                    }
                    WideButton {
                        objectName: "onboardingStart"
                        trackedAction: "complete"
                        text: l10n.t.onboardingStartUsing
                        onClicked: page.controller.complete()
                    }
                }
            }
        }

        Row {
            objectName: "onboardingDots"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: AppTheme.spacingM
            Layout.bottomMargin: AppTheme.spacingXl
            spacing: AppTheme.spacingS
            Repeater {
                model: page.controller.pageCount
                Rectangle {
                    required property int index
                    readonly property bool current: index === page.controller.currentPage
                    width: current ? 24 : 8
                    height: 8
                    radius: 4
                    color: current ? AppTheme.primary : AppTheme.divider
                    Behavior on width { NumberAnimation { duration: 200 } }
                }
            }
        }
    }

    Connections {
        target: page.controller
        function onPageChanged() {
            if (swipe.currentIndex !== page.controller.currentPage)
                swipe.setCurrentIndex(page.controller.currentPage)
        }
    }

    WhisperModelDownloadDialogs { flow: page.controller.whisperDialogs }

    // The sample download: cannot be dismissed while it runs.
    MadeWhenNeeded {
        needed: page.controller.demoDialog === "progress"
        // A loader makes items only: the popup sits in one.
        sourceComponent: Item {
            Popup {
                id: demoProgress
                objectName: "onboardingDemoProgress"
                parent: Overlay.overlay
                Material.theme: Material.Dark
                Material.accent: AppTheme.primary
                anchors.centerIn: parent
                modal: true
                closePolicy: Popup.NoAutoClose
                visible: page.controller.demoDialog === "progress"
                padding: AppTheme.spacingXl
                Overlay.modal: Rectangle { color: AppTheme.scrim }
                // Esc and the keys stay with this popup while it shows.
                PopupKeyboard { popup: demoProgress }
                background: Rectangle { radius: AppTheme.radiusCard; color: AppTheme.sheet; border.color: AppTheme.divider }
                contentItem: RowLayout {
                    spacing: AppTheme.spacingL
                    BusyIndicator { running: demoProgress.visible }
                    Label {
                        Layout.maximumWidth: 360
                        text: l10n.t.onboardingDemoDownloading
                        color: AppTheme.textPrimary
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }

    MadeWhenNeeded {
        needed: page.controller.demoDialog === "imported"
        // A loader makes items only: the popup sits in one.
        sourceComponent: Item {
            AppDialog {
                id: demoImported
                objectName: "onboardingDemoImported"
                width: Math.min(440, parent ? parent.width - 2 * AppTheme.spacingXl : 440)
                closePolicy: Popup.NoAutoClose
                visible: page.controller.demoDialog === "imported"
                title: l10n.t.onboardingDemoImported
                contentItem: Label {
                    text: l10n.t.onboardingDemoRestartNotice
                    color: AppTheme.textSecondary
                    wrapMode: Text.Wrap
                }
                footer: RowLayout {
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "onboardingDemoRestart"
                        Layout.rightMargin: AppTheme.spacingM
                        Layout.bottomMargin: AppTheme.spacingM
                        highlighted: true
                        text: l10n.t.ok
                        onClicked: { demoImported.close(); page.controller.restartNow() }
                    }
                }
            }
        }
    }
}
