// The application's own container and route table: the home screen's corner button opens
// the interpreter, whose history opens and closes; the settings' help entry opens the
// help page and its card the assistant. The pages' recipes wire the real services.
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "app/bootstrap/app_bootstrap.h"
#include "app/navigation/navigator.h"
#include "app/navigation/route_table.h"
#include "app/providers/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/settings/settings_service.h"
#include "core/utils/logger.h"
#include "core/widgets/shared_widgets.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "l10n/l10n_scope.h"
#include "support/app_window_rig.h"
#include "support/item_finder.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class InterpreterRoad : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([](const QString&) {});
        // A language-model key keeps the home screen's start-up questions off this road.
        const QString failure = rig.start(QSize(900, 800), [this] {
            TaskWaiter::wait(container.read(settingsServiceProvider).setAnthropicApiKey(QStringLiteral("sk-ant-road-0123456789")));
        });
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    void TearDown() override {
        rig.stop();
        Logger::resetPrinter();
    }

    QQuickItem* shown(const QString& name) {
        QQuickItem* found = findItem(view.contentItem(), name);
        return found && found->isVisible() ? found : nullptr;
    }
    bool waitShown(const QString& name) { return QTest::qWaitFor([&] { return shown(name) != nullptr; }, 5000); }
    void click(const QString& name) {
        ASSERT_TRUE(waitShown(name)) << name.toStdString();
        QQuickItem* target = shown(name);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTest::qWait(50);
    }
    void backTo(const QString& route) {
        ASSERT_TRUE(navigator.back());
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentRoute() == route; }, 5000));
    }

    AppWindowRig rig;
    ProviderContainer& container = rig.container;
    Navigator& navigator = rig.navigator;
    QQuickView& view = rig.view;
};

TEST_F(InterpreterRoad, HomeOpensTheInterpreterAndSettingsTheHelp) {
    click("homeTranslatorButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentRoute() == "translator"; }, 5000));
    ASSERT_TRUE(waitShown("translatorPairSave"));  // a first visit asks for the languages
    QTest::qWait(400);                             // the sheet has risen into place
    click("translatorPairSave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown("translatorPairSave"); }, 3000));
    EXPECT_TRUE(TaskWaiter::wait(container.read(settingsServiceProvider).isTranslatorConfigured()));
    click("translatorHistory");
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentRoute() == "conversationHistory"; }, 5000));
    EXPECT_TRUE(waitShown("conversationsEmpty"));
    backTo("translator");
    backTo("home");

    ASSERT_TRUE(navigator.push("settings", {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentRoute() == "settings"; }, 5000));
    ASSERT_TRUE(navigator.push("help", {}));  // the settings' help tile pushes this route
    ASSERT_TRUE(waitShown("helpVersion"));
    EXPECT_TRUE(shown("helpVersion")->property("text").toString().startsWith("Quillora v"));
    click("helpAskAiCard");
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentRoute() == "helpAssistant"; }, 5000));
    EXPECT_TRUE(waitShown("helpAssistantIntro"));
}

}  // namespace
}  // namespace quillora::test
