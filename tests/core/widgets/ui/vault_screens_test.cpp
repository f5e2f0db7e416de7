// The vault password dialog in its three modes and the lock screen, rendered in English
// and Russian: every text drawn and fitting, and the dialog's rules as a user meets them.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/services/security/app_lock_service.h"
#include "app/lock/lock_screen_controller.h"
#include "core/widgets/shared_widgets.h"
#include "l10n/l10n_scope.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {
namespace {

// The lock screen starts hidden, so the dialog test sees the dialog alone and the lock test
// switches the screen on itself. The object names are the handles that find() looks up.
const char* const kPage = R"(
import QtQuick
import QtQuick.Controls.Material
import Quillora

Rectangle {
    id: page
    required property var lockController
    color: AppTheme.screenBackground
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary
    LockScreen { objectName: "lock"; anchors.fill: parent; controller: page.lockController; visible: false }
    VaultPasswordDialog { objectName: "dialog" }
}
)";

// The parameter is a language code. It selects the texts through the scope and ends each
// screenshot's name, so the English and Russian pictures do not overwrite each other.
class VaultScreensTest : public ::testing::TestWithParam<const char*> {
protected:
    VaultScreensTest() {
        SharedWidgets::registerQmlTypes();
        scope_.attachTo(view_.engine());
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
        view_.resize(900, 700);
    }
    QQuickItem* show() {
        QQmlComponent component(view_.engine());
        component.setData(kPage, QUrl(QStringLiteral("qrc:/vault_screens_test.qml")));
        // lockController is a required property, so it has to be given at creation; assigning it
        // afterwards would be too late and the page would not be created.
        QObject* object = component.createWithInitialProperties(
            {{"lockController", QVariant::fromValue<QObject*>(&lock_)}});
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (!object) return nullptr;
        view_.setContent(QUrl(), &component, object);
        view_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view_));
        return view_.rootObject();
    }
    // Searches the page's descendants by object name and gives null when none matches. Callers use
    // the result unchecked, so show() must have succeeded first.
    template <class T = QObject>
    T* find(const char* name) { return view_.rootObject()->findChild<T*>(QString::fromLatin1(name)); }
    void expectReadable(QQuickItem* root) {
        const QStringList missing = ScreenTextAudit::missingGlyphs(root);
        EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
        const QStringList clipped = ScreenTextAudit::clippedTexts(root);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
    }
    // Writes the text property directly, without key events, so the field needs no focus.
    void type(const char* field, const QString& text) { find(field)->setProperty("text", text); }

    // The order of these members matters: lock_ takes the address of scope_, and view_, declared
    // last, is destroyed first, while the controller and texts its page uses still exist.
    L10nScope scope_{QString::fromLatin1(GetParam())};
    LockScreenController lock_{AppLockService::instance(), true, &scope_};
    QQuickView view_;
};

TEST_P(VaultScreensTest, ThePasswordDialogInEachModeChecksWhatTheUserTyped) {
    ASSERT_TRUE(show());
    QObject* dialog = find("dialog");
    QSignalSpy finished(dialog, SIGNAL(finished(QString)));
    const char* modes[] = {"setup", "unlock", "change"};
    for (int mode = 0; mode < 3; ++mode) {
        // An untyped QML function parameter is a QVariant to the meta-object system, so the mode
        // is wrapped in one for the call to match.
        QMetaObject::invokeMethod(dialog, "ask", Q_ARG(QVariant, mode));
        QTest::qWait(300);
        ASSERT_TRUE(dialog->property("visible").toBool());
        if (mode == 0) {
            // Five characters fall just short: this entry is refused, while the six blanks below
            // are accepted.
            type("vaultPassword", "12345");
            QMetaObject::invokeMethod(dialog, "submit");
            QTest::qWait(100);
            EXPECT_EQ(find("vaultPasswordError")->property("text").toString(), scope_.current().vaultPasswordTooShort());
        }
        ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("vault_password_%1_%2").arg(modes[mode]).arg(GetParam())));
        // An open popup is drawn in the window's overlay, not inside the page, so the check starts
        // from the window's content item.
        expectReadable(qobject_cast<QQuickItem*>(dialog->property("contentItem").value<QObject*>())->window()->contentItem());
        QMetaObject::invokeMethod(dialog, "close");
        QTest::qWait(200);
    }
    // Six blanks pass the set-up (nothing is trimmed) and close the dialog with them.
    QMetaObject::invokeMethod(dialog, "ask", Q_ARG(QVariant, 0));
    QTest::qWait(200);
    type("vaultPassword", "      ");
    type("vaultPasswordConfirm", "      ");
    QMetaObject::invokeMethod(dialog, "submit");
    // The spy has listened since before the loop, so a count of one also shows that the refused
    // entry and the three closes emitted nothing.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished[0][0].toString(), "      ");
}

TEST_P(VaultScreensTest, TheLockScreenShowsWhyItCouldNotUnlock) {
    QQuickItem* root = show();
    ASSERT_TRUE(root);
    find("lock")->setProperty("visible", true);
    // Without local authentication on this system the request is refused.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!lock_.errorText().isEmpty()); }, 3000));
    QTest::qWait(200);
    ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("lock_screen_%1").arg(GetParam())));
    expectReadable(root);
    EXPECT_TRUE(find<QQuickItem>("lockScreenRetry")->isVisible());
}

// The code doubles as the test name's suffix, where gtest takes only letters, digits and
// underscores; a code such as "pt-BR" would need converting.
INSTANTIATE_TEST_SUITE_P(Languages, VaultScreensTest, ::testing::Values("en", "ru"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
