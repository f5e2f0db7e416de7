// The home screen's way into the interpreter in the application's own window chain: its
// sweep of light is an endless animation, and every frame of it redraws the whole window,
// so it turns only while its window is the active one and the home page is on top.
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRasterWindow>
#include <QTest>
#include <gtest/gtest.h>

#include "app/providers/app_providers.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"
#include "support/app_window_rig.h"
#include "support/item_finder.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class TranslatorSideButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        // A key keeps the home screen's start-up questions away.
        const QString failure = rig.start(QSize(900, 700), [this] {
            TaskWaiter::wait(rig.container.read(settingsServiceProvider).setOpenAIApiKey("sk-road-key-0123456789abcdef"));
        });
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        rig.view.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.view));
    }
    void TearDown() override {
        rig.stop();
        Logger::resetPrinter();
    }

    // The button the home screen's loader made.
    QQuickItem* button() {
        QQuickItem* loader = findItem(rig.view.contentItem(), QStringLiteral("homeTranslatorButton"));
        return loader ? loader->property("item").value<QQuickItem*>() : nullptr;
    }
    // The button's endless animations, found as the engine made them.
    static QList<QObject*> endlessAnimations(QObject* root) {
        QList<QObject*> found;
        for (QObject* child : root->findChildren<QObject*>()) {
            const QVariant loops = child->property("loops");
            if (child->inherits("QQuickAbstractAnimation") && loops.isValid() && loops.toInt() < 0) found << child;
        }
        return found;
    }
    // Whether any of them moves now: running and not paused.
    bool turning() {
        QQuickItem* b = button();
        if (!b) return false;
        for (QObject* animation : endlessAnimations(b))
            if (animation->property("running").toBool() && !animation->property("paused").toBool()) return true;
        return false;
    }
    bool waitTurning(bool expected) {
        return QTest::qWaitFor([&] { return turning() == expected; }, 5000);
    }

    AppWindowRig rig;
};

TEST_F(TranslatorSideButtonTest, SweepTurnsOnlyInTheActiveWindowWithHomeOnTop) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return button() && button()->isVisible(); }, 5000));
    ASSERT_FALSE(endlessAnimations(button()).isEmpty()) << "the sweep has no endless animation to watch";
    EXPECT_TRUE(waitTurning(true)) << "the sweep rests in the active window";

    // Another window takes the activation: the sweep rests, still drawn where it stood.
    QRasterWindow other;
    other.resize(200, 150);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(rig.view.isActive());
    EXPECT_TRUE(waitTurning(false)) << "the sweep turns in an inactive window";
    EXPECT_TRUE(button()->isVisible());

    rig.view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.view));
    EXPECT_TRUE(waitTurning(true)) << "the sweep does not come back with the activation";

    // A page over the home screen covers the button in the active window.
    other.close();
    ASSERT_TRUE(rig.navigator.push(QStringLiteral("settings"), {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.navigator.currentRoute() == QLatin1String("settings"); }, 5000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.view));
    EXPECT_TRUE(waitTurning(false)) << "the sweep turns under the settings page";

    ASSERT_TRUE(rig.navigator.back());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.navigator.currentRoute() == QLatin1String("home"); }, 5000));
    EXPECT_TRUE(waitTurning(true)) << "the sweep does not turn again back on the home page";
}

}  // namespace
}  // namespace quillora::test
