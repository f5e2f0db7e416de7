import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

// Sign-in with a one-time code by e-mail: the address step, then the code step, on one page.
// Closes itself with the result true once the code is accepted.
Page {
    id: page
    objectName: "loginScreen"
    property var navigator
    property var routeArgs
    property var controller

    Binding { target: page.controller; property: "localeName"; value: l10n.localeName }
    Connections {
        target: page.controller
        function onSignedIn() { if (page.navigator) page.navigator.back(true) }
    }

    background: Rectangle { color: AppTheme.screenBackground }
    header: PageHeader {
        title: l10n.t.loginAppBarTitle
        showBack: true
        onBackClicked: if (page.navigator) page.navigator.back()
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(scroller.availableWidth - 2 * AppTheme.spacingXl, 480)
            x: (scroller.availableWidth - width) / 2
            spacing: AppTheme.spacingL

            Item { Layout.preferredHeight: AppTheme.spacingS }

            Rectangle {
                objectName: "loginNotConfiguredBanner"
                visible: !page.controller.configured
                Layout.fillWidth: true
                implicitHeight: bannerText.implicitHeight + 2 * AppTheme.spacingM
                radius: AppTheme.radiusField
                color: AppTheme.alpha(AppTheme.warning, 0.12)
                border.color: AppTheme.warning
                Label {
                    id: bannerText
                    anchors.fill: parent
                    anchors.margins: AppTheme.spacingM
                    text: l10n.t.loginCloudNotConfigured
                    color: AppTheme.warning
                    font.pixelSize: AppTheme.fontBody
                    wrapMode: Text.Wrap
                }
            }

            Label {
                objectName: "loginHeading"
                Layout.fillWidth: true
                text: page.controller.codeStep ? l10n.t.loginEnterCodeTitle : l10n.t.loginSignInTitle
                color: AppTheme.textPrimary
                font.pixelSize: AppTheme.fontTitle
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
            Label {
                objectName: "loginIntro"
                Layout.fillWidth: true
                text: page.controller.codeStep ? l10n.tr("loginCodeSentTo", [page.controller.sentTo]) : l10n.t.loginEmailIntro
                color: AppTheme.textSecondary
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
            }

            Label {
                visible: emailField.visible
                Layout.fillWidth: true
                Layout.bottomMargin: -AppTheme.spacingM
                text: l10n.t.loginEmailLabel
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
            }
            TextField {
                id: emailField
                objectName: "loginEmailField"
                visible: !page.controller.codeStep
                enabled: page.controller.emailEnabled
                Layout.fillWidth: true
                placeholderText: l10n.t.loginEmailHint
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                leftPadding: emailIcon.width + 2 * AppTheme.spacingM
                Accessible.name: l10n.t.loginEmailLabel
                focus: visible
                Icon {
                    id: emailIcon
                    name: "email"
                    size: AppTheme.iconSizeDense
                    color: AppTheme.textMuted
                    anchors.left: parent.left
                    anchors.leftMargin: AppTheme.spacingM
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Label {
                visible: codeField.visible
                Layout.fillWidth: true
                Layout.bottomMargin: -AppTheme.spacingM
                text: l10n.t.loginCodeLabel
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
            }
            TextField {
                id: codeField
                objectName: "loginCodeField"
                visible: page.controller.codeStep
                enabled: !page.controller.verifying
                Layout.fillWidth: true
                placeholderText: "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022"
                horizontalAlignment: TextInput.AlignHCenter
                font.pixelSize: AppTheme.fontTitle
                font.letterSpacing: 6
                inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,10}/ }
                maximumLength: 10
                Accessible.name: l10n.t.loginCodeLabel
                onVisibleChanged: if (visible) forceActiveFocus()
            }

            Label {
                objectName: "loginError"
                visible: page.controller.errorText.length > 0
                Layout.fillWidth: true
                text: page.controller.errorText
                color: AppTheme.error
                font.pixelSize: AppTheme.fontBody
                wrapMode: Text.Wrap
            }

            Button {
                objectName: "loginSendButton"
                visible: !page.controller.codeStep
                enabled: page.controller.sendEnabled
                highlighted: true
                Layout.fillWidth: true
                text: page.controller.sending ? l10n.t.loginSendingButton : l10n.t.loginSendCodeButton
                icon.name: ""
                contentItem: ButtonContent {
                    busy: page.controller.sending
                    iconName: "send"
                    text: parent.text
                }
                onClicked: page.controller.sendCode(emailField.text)
            }

            Button {
                objectName: "loginVerifyButton"
                visible: page.controller.codeStep
                enabled: !page.controller.verifying
                highlighted: true
                Layout.fillWidth: true
                text: page.controller.verifying ? l10n.t.loginVerifyingButton : l10n.t.loginVerifyButton
                contentItem: ButtonContent {
                    busy: page.controller.verifying
                    iconName: "lock_open"
                    text: parent.text
                }
                onClicked: page.controller.verifyCode(codeField.text)
            }
            Button {
                objectName: "loginDifferentEmailButton"
                visible: page.controller.codeStep
                enabled: !page.controller.verifying
                flat: true
                Layout.alignment: Qt.AlignHCenter
                text: l10n.t.loginUseDifferentEmail
                onClicked: {
                    codeField.text = ""
                    page.controller.useDifferentEmail()
                }
            }

            Label {
                objectName: "loginPrivacyNote"
                Layout.fillWidth: true
                Layout.topMargin: AppTheme.spacingXl
                text: l10n.t.loginPrivacyNote
                color: AppTheme.textMuted
                font.pixelSize: AppTheme.fontCaption
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    // A button's face: its icon (or a small spinner while busy) and its text.
    component ButtonContent: RowLayout {
        property bool busy: false
        property string iconName
        property string text
        // A disabled button's face dims with its fill, so it stays readable.
        readonly property color faceColor: enabled ? AppTheme.onPrimary : AppTheme.textMuted
        spacing: AppTheme.spacingS
        Item { Layout.fillWidth: true }
        BusyIndicator {
            visible: parent.busy
            running: visible
            Layout.preferredWidth: AppTheme.iconSizeDense
            Layout.preferredHeight: AppTheme.iconSizeDense
        }
        Icon {
            visible: !parent.busy
            name: parent.iconName
            size: AppTheme.iconSizeDense
            color: parent.faceColor
        }
        Label {
            text: parent.text
            color: parent.faceColor
            font.pixelSize: AppTheme.fontBody
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Item { Layout.fillWidth: true }
    }
}
