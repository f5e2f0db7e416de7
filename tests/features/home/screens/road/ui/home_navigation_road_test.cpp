// The home screen in the application's own container and window chain: every page it
// leads to opens from its control (the chip, tasks, the menu's digest, translator and
// settings, the translator button, a card, the style picker's way to the writing
// styles), and Esc comes back home each time.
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
#include "core/testing/app_keys.h"
#include "core/utils/logger.h"
#include "core/widgets/shared_widgets.h"
#include "features/home/screens/home_controller.h"
#include "features/home/screens/home_page_parts.h"
#include "features/home/screens/home_provider.h"
#include "app/providers/service_endpoints.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/tags_repository.h"
#include "core/services/notes/tasks_repository.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "l10n/l10n_scope.h"
#include "support/item_finder.h"
#include "support/task_waiter.h"
#include "servers/llm_provider_replies.h"
#include "servers/loopback_http_server.h"
#include "support/test_database.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

class HomeNavigationRoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::setPrinter([this](const QString& line) { lines << line; });
        container.overrideWithValue(appDatabaseProvider,
                                    std::shared_ptr<AppDatabase>(&database.db(), [](AppDatabase*) {}));
        AppBootstrap bootstrap(AppBootstrap::standardSteps(container));
        TaskWaiter::wait(bootstrap.run());
        // A user who has set up a key: the first-start questions stay away.
        TaskWaiter::wait(container.read(settingsServiceProvider).setOpenAIApiKey("sk-road-key-0123456789abcdef"));
        // Its model answers on this machine.
        ASSERT_TRUE(llm.listen());
        container.read(serviceEndpointsProvider).llm = LLMEndpoints::allAt(llm.baseUrl());
        VoiceNote note;
        note.id = QStringLiteral("n1");
        note.createdAt = database.now();
        note.title = QStringLiteral("Call the bank");
        note.transcript = QStringLiteral("call the bank tomorrow about the mortgage");
        note.isTranscribed = true;
        TaskWaiter::wait(container.read(notesRepositoryProvider).saveNote(note));

        SharedWidgets::registerQmlTypes();
        l10n.attachTo(view.engine());
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(900, 800);
        view.setInitialProperties({{"navigator", QVariant::fromValue<QObject*>(&navigator)},
                                   {"rejections", QVariant::fromValue<QObject*>(&rejections)}});
        view.setSource(QUrl(QStringLiteral("qrc:/app/home_chain.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready);
        view.show();
        view.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == "home"; }));
        TaskWaiter::wait(container.read(homeProvider).loadNotes());
    }
    void TearDown() override {
        view.setSource(QUrl());
        container.dispose();
        Logger::resetPrinter();
    }

    static QQuickItem* findDrawn(QQuickItem* root, const QString& name) {
        if (!root || !root->isVisible()) return nullptr;
        if (root->objectName() == name) return root;
        for (QQuickItem* child : root->childItems())
            if (QQuickItem* found = findDrawn(child, name)) return found;
        return nullptr;
    }
    QQuickItem* item(const QString& name) { return findDrawn(view.contentItem(), name); }
    bool waitFor(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }
    void click(const QString& name) {
        ASSERT_TRUE(waitFor([&] { return item(name) != nullptr; })) << name.toStdString();
        QTest::qWait(150);
        ASSERT_TRUE(waitFor([&] { return isInSight(item(name)); }))
            << name.toStdString() << " is drawn out of sight";
        QQuickItem* target = item(name);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Opens `route` by clicking `control`, then goes back with Esc.
    void openAndComeBack(const QString& control, const QString& route, const QString& menuEntry = QString()) {
        SCOPED_TRACE(route.toStdString());
        click(control);
        if (!menuEntry.isEmpty()) click(menuEntry);
        ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == route; }))
            << "at " << navigator.currentRoute().toStdString();
        EXPECT_EQ(navigator.depth(), 2);
        QTest::qWait(600);  // the page has settled
        // A page may greet with a question of its own (the translator's languages): the
        // first Esc closes that, the next leaves.
        for (int i = 0; i < 3 && navigator.currentRoute() != "home"; ++i) {
            QTest::keyClick(&view, Qt::Key_Escape);
            waitFor([&] { return navigator.currentRoute() == "home"; }, 1500);
        }
        ASSERT_EQ(navigator.currentRoute(), "home") << "Esc left " << navigator.currentRoute().toStdString();
        EXPECT_EQ(navigator.depth(), 1);
        QTest::qWait(300);
    }

    TestDatabase database;
    LoopbackHttpServer llm;
    ProviderContainer container;
    L10nScope l10n{QStringLiteral("en")};
    Navigator navigator{container, RouteTable::standard()};
    ModelRejectedListenerController rejections;
    QQuickView view;
    QStringList lines;
};

}  // namespace

// One start-up per process: this program holds one test.
TEST_F(HomeNavigationRoadTest, EveryPageOpensFromItsControlAndEscComesBack) {
    openAndComeBack("projectSelectorChip", "projects");
    openAndComeBack("homeTasksButton", "tasks");
    openAndComeBack("homeOverflowButton", "digest", "homeMenu_digest");
    openAndComeBack("homeOverflowButton", "translator", "homeMenu_translator");
    openAndComeBack("homeOverflowButton", "settings", "homeMenu_settings");
    openAndComeBack("homeTranslatorButton", "translator");
    openAndComeBack(AppKeys::noteCard("n1"), "noteDetail");

    // Pages not built yet open empty and say so in the log, never crash.
    bool logged = false;
    for (const QString& line : lines) logged = logged || (line.startsWith("[NAV]") && line.contains("tasks"));
    EXPECT_TRUE(logged);

    // The style picker's way to the writing styles opens the settings at that group.
    auto* parts = navigator.currentPage()->property("parts").value<QObject*>();
    ASSERT_TRUE(parts);
    static_cast<HomePageParts*>(parts)->selection().rewriteNote("n1");
    // The link ends the list: scrolled to, as a person would.
    ASSERT_TRUE(waitFor([&] { return item("writingStylePickerManage") != nullptr; }));
    QTest::qWait(400);  // the rows are laid out
    for (QQuickItem* up = item("writingStylePickerManage"); up; up = up->parentItem())
        if (up->inherits("QQuickFlickable")) {
            up->setProperty("contentY", std::max<qreal>(0, up->property("contentHeight").toReal() - up->height()));
            break;
        }
    QTest::qWait(300);
    click("writingStylePickerManage");
    ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == "settings"; }));
    EXPECT_EQ(navigator.currentArguments().value("section").toString(), "writingStyles");
    ASSERT_TRUE(waitFor([&] { return item("settingsGroup_writingStyles_body") != nullptr; }));
    EXPECT_EQ(item("settingsGroup_apiKeys_body"), nullptr);
    QTest::qWait(300);
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == "home"; }));

    // A tag and a task added while the note page is on top: back home, the header offers
    // the tag filter and the tasks button counts the task, as the store has them.
    ASSERT_EQ(item("homeTagFilterButton"), nullptr) << "no tag yet";
    ASSERT_EQ(item("homeTasksBadge"), nullptr) << "no task yet";
    click(AppKeys::noteCard("n1"));
    ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == "noteDetail"; }));
    QTest::qWait(400);
    TagsRepository& tags = container.read(tagsRepositoryProvider);
    TaskWaiter::wait(tags.addTagsByNames(QStringLiteral("n1"), {QStringLiteral("bank")}));
    TaskWaiter::wait(container.read(tasksRepositoryProvider).createTask(QStringLiteral("n1"), QStringLiteral("Call the bank")));
    QTest::keyClick(&view, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return navigator.currentRoute() == "home"; }));
    EXPECT_TRUE(waitFor([&] { return item("homeTagFilterButton") != nullptr; })) << "the tag filter is offered";
    EXPECT_TRUE(waitFor([&] { return item("homeTasksBadge") != nullptr; })) << "the task is counted";
    if (QQuickItem* badge = item("homeTasksBadge")) {
        EXPECT_EQ(badge->property("count").toInt(), 1);
    }

    // The card's own rewrite action, a style tapped, and the model's text as a new note.
    llm.respondAlways(LlmProviderReplies::chat(LLMProvider::openai, "Please call the bank tomorrow."));
    QTest::qWait(600);
    QQuickItem* action = nullptr;
    ASSERT_TRUE(waitFor([&] { return (action = findDrawn(item(AppKeys::noteCard("n1")), "noteRewrite")) != nullptr; }));
    QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier,
                      action->mapToScene(QPointF(action->width() / 2, action->height() / 2)).toPoint());
    const QList<WritingStyle> styles = TaskWaiter::wait(container.read(writingStyleRepositoryProvider).getStylesForPicker());
    ASSERT_FALSE(styles.isEmpty());
    ASSERT_NO_FATAL_FAILURE(click("style_" + styles.first().id));
    bool rewritten = false;
    EXPECT_TRUE(waitFor([&] {
        for (const VoiceNote& note : TaskWaiter::wait(container.read(notesRepositoryProvider).getAllNotesGlobal()))
            rewritten = rewritten || note.transcript == QString("Please call the bank tomorrow.");
        return rewritten;
    })) << "requests to the model: " << llm.requests().size() << "\n" << lines.join("\n").toStdString();
}

}  // namespace quillora::test
