// The navigator: named routes with checked arguments, a back stack shown in a StackView,
// pages that keep a back request, results for the opener, and routes that are unknown,
// not built or broken showing an empty page instead of failing.
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "app/navigation/navigator.h"
#include "app/navigation/navigator_page_wait.h"
#include "core/providers/provider_container.h"
#include "core/services/llm/model_rejection_notifier.h"
#include "core/utils/logger.h"
#include "core/widgets/shared_widgets.h"
#include "features/settings/widgets/model_rejected_listener_controller.h"
#include "l10n/l10n_scope.h"
#include "support/screenshots.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

// The tests drive a navigator inside the application's own root view, home_chain.qml, with small
// QML pages written to a temporary directory as its screens. Route builders leave their
// controllers and page scopes in the fixture, and the logger's printer collects log lines, so a
// test can look at lifetimes and refusals as well as at pages. The navigator's depth, route and
// page are compared with the StackView that shows them. A fixture test calls showChain() first,
// because a navigator without a StackView refuses to move.
const char* const kListPage = R"(
import QtQuick
Item {
    objectName: "listPage"
    property var navigator
    property var routeArgs
    property string label
    property var controller
}
)";

// Returning true from handleBack() keeps the page where it is. The counter shows that a request
// reached the page even when nothing else changed.
const char* const kDetailPage = R"(
import QtQuick
Item {
    objectName: "detailPage"
    property var routeArgs
    property bool keepBack: false
    property int backRequests: 0
    function handleBack() { backRequests += 1; return keepBack }
}
)";

// A page with a dialog of its own, as the screens declare theirs.
const char* const kDialogPage = R"(
import QtQuick
import QtQuick.Controls
import Quillora
Item {
    objectName: "dialogPage"
    property var navigator
    property alias dialog: dialog
    property int dismissals: 0
    ConfirmDialog { id: dialog; objectName: "pageDialog"; message: "Sure?"; onDismissed: dismissals += 1 }
}
)";

// Each test gets its own page directory, container, view and log, so stacks and log lines do not
// carry over from one test to the next.
class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The types are registered before any page loads, since dialog.qml takes ConfirmDialog
        // from the Quillora import.
        SharedWidgets::registerQmlTypes();
        write("list.qml", kListPage);
        write("detail.qml", kDetailPage);
        write("dialog.qml", kDialogPage);
        // The property has a colon but no value, which is a syntax error: the file exists and can
        // be read, yet no component comes out of it.
        write("broken.qml", "import QtQuick\nItem { property int x: }\n");
        Logger::setPrinter([this](const QString& line) { lines_ << line; });
        l10n_.attachTo(view_.engine());
        view_.engine()->addImportPath(QStringLiteral("qrc:/"));
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
        view_.resize(600, 500);
    }
    // The printer holds a pointer to this fixture, so it is taken out before lines_ is destroyed.
    void TearDown() override { Logger::resetPrinter(); }

    void write(const QString& name, const char* text) {
        // The file closes when it leaves scope, so the text is on disk before the engine reads it.
        QFile file(dir_.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    QString url(const QString& name) const { return QUrl::fromLocalFile(dir_.filePath(name)).toString(); }

    // The table covers the ways a route can turn out: a builder that supplies properties, checked
    // arguments, no screen address, a file that does not parse, and a page with a popup. There is
    // no "home" route on purpose of the first test, which expects the empty page in its place.
    QList<RouteDefinition> routes() {
        return {
            {"list", url("list.qml"), {}, [this](RouteContext& context) {
                 // The page scope is the parent, so the controller is deleted together with its
                 // page and needs no other owner.
                 auto* controller = new QObject(context.pageScope);
                 controller->setObjectName("listController");
                 controllers_ << controller;
                 // list.qml declares "label" and "controller" but not "notDeclared"; the page has
                 // to open all the same.
                 return QVariantMap{{"label", "Notes"}, {"controller", QVariant::fromValue<QObject*>(controller)},
                                    {"notDeclared", 1}};
             }},
            {"detail", url("detail.qml"), {{"noteId", QMetaType::QString, true}, {"index", QMetaType::Int}}, {}},
            {"unbuilt", QString(), {}, {}},
            {"broken", url("broken.qml"), {}, {}},
            {"dialog", url("dialog.qml"), {}, [this](RouteContext& context) {
                 // The scope identifies this page later, when a test waits for it to be on top.
                 scopes_ << context.pageScope;
                 return QVariantMap{};
             }},
        };
    }

    // The real root view's chain around a navigator of the test's routes.
    Navigator& showChain() {
        // Routes capture this fixture, and the navigator is kept in a member so that a test can
        // destroy it early.
        navigator_ = std::make_unique<Navigator>(container_, routes());
        // Initial properties are applied while the root object is being created, so they are set
        // before the source is loaded.
        view_.setInitialProperties({{"navigator", QVariant::fromValue<QObject*>(navigator_.get())},
                                    {"rejections", QVariant::fromValue<QObject*>(&rejections_)}});
        view_.setSource(QUrl(QStringLiteral("qrc:/app/home_chain.qml")));
        // The first QML error is added to the failure message, with a guard because first() on an
        // empty list is not allowed.
        EXPECT_EQ(view_.status(), QQuickView::Ready) << (view_.errors().isEmpty() ? "" : view_.errors().first().toString().toStdString());
        view_.show();
        view_.requestActivate();
        // Focus inside the window follows its activation, and the Escape tests rely on that focus.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view_));
        return *navigator_;
    }
    QQuickItem* stackView() const { return view_.rootObject()->findChild<QQuickItem*>("navigatorStack"); }
    QQuickItem* stackCurrent() const { return stackView()->property("currentItem").value<QQuickItem*>(); }
    // Looks for the text in any navigator line since the test began. The list is never cleared, so
    // a match may come from an earlier step.
    bool logged(const QString& part) const {
        for (const QString& line : lines_)
            if (line.startsWith("[NAV]") && line.contains(part)) return true;
        return false;
    }

    // Members are destroyed from the last to the first, so the navigator goes before the view, the
    // container and the page files it works with.
    QTemporaryDir dir_;
    ProviderContainer container_;
    L10nScope l10n_{QStringLiteral("en")};
    ModelRejectedListenerController rejections_;
    QQuickView view_;
    std::unique_ptr<Navigator> navigator_;
    // A QPointer turns null when its object is deleted, which is how the tests see that a
    // controller has gone.
    QList<QPointer<QObject>> controllers_;
    QList<QObject*> scopes_;
    QStringList lines_;
};

TEST_F(NavigatorTest, TheRootRouteOpensAndPagesStackAndReturnWithTheirResult) {
    auto& nav = showChain();
    // home_chain opens "home"; this table has none, so an empty page stands in.
    ASSERT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.currentPage()->objectName(), "navigatorEmptyPage");
    EXPECT_FALSE(nav.canGoBack());
    // The first page cannot be left: back() returns false and the stack stays at one.
    EXPECT_FALSE(nav.back());

    ASSERT_TRUE(nav.push("list"));
    QQuickItem* list = nav.currentPage();
    EXPECT_EQ(list->objectName(), "listPage");
    EXPECT_EQ(stackCurrent(), list);
    // The root's empty page counts too, so the list page makes two, both in the navigator and in
    // the StackView.
    EXPECT_EQ(stackView()->property("depth").toInt(), 2);
    EXPECT_EQ(list->property("label").toString(), "Notes");
    EXPECT_EQ(list->property("navigator").value<QObject*>(), &nav);
    ASSERT_EQ(controllers_.size(), 1);
    EXPECT_EQ(list->property("controller").value<QObject*>(), controllers_[0].data());

    // Numbers from QML may arrive as doubles. The route declares "index" as an int, so 3.0 reaches
    // the page converted to that type.
    ASSERT_TRUE(nav.push("detail", {{"noteId", "n1"}, {"index", 3.0}}));
    EXPECT_EQ(nav.currentRoute(), "detail");
    EXPECT_EQ(nav.currentPage()->property("routeArgs").toMap().value("index").metaType().id(), QMetaType::Int);
    EXPECT_EQ(nav.depth(), 3);

    // The spy starts after the pushes and sees just the one closing, which carries the route's
    // name and the value given to back().
    QSignalSpy closed(&nav, &Navigator::pageClosed);
    ASSERT_TRUE(nav.back(QVariantMap{{"action", "record"}}));
    ASSERT_EQ(closed.size(), 1);
    EXPECT_EQ(closed[0][0].toString(), "detail");
    EXPECT_EQ(closed[0][1].toMap().value("action").toString(), "record");
    EXPECT_EQ(stackCurrent(), list);

    ASSERT_TRUE(nav.back());
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(stackView()->property("depth").toInt(), 1);
    // The page's own objects go with it.
    QTest::qWait(0);
    // Objects released with deleteLater() live until their deferred delete event is handled, so
    // those events are delivered here before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controllers_[0].isNull());
}

TEST_F(NavigatorTest, ArgumentsAreCheckedAgainstTheRoute) {
    auto& nav = showChain();
    // A required argument must be present and not null. A whole double passes for an int, while
    // 1.5 and the text "3" do not, and arguments the route does not declare are let through.
    struct Case {
        const char* what;
        QVariantMap arguments;
        bool opens;
    };
    const Case cases[] = {
        {"required id given", {{"noteId", "n1"}}, true},
        {"whole number from QML", {{"noteId", "n1"}, {"index", 2.0}}, true},
        {"extra argument kept", {{"noteId", "n1"}, {"from", "home"}}, true},
        {"required id missing", {{"index", 1}}, false},
        {"required id null", {{"noteId", QVariant()}}, false},
        {"id of the wrong type", {{"noteId", 42}}, false},
        {"fraction for a whole number", {{"noteId", "n1"}, {"index", 1.5}}, false},
        {"text for a whole number", {{"noteId", "n1"}, {"index", "3"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Pages that open are left on the stack, so the depth is read anew for each case: the
        // three accepted ones take it from 1 to 4, and the five refused ones leave it at 4.
        const int before = nav.depth();
        EXPECT_EQ(nav.push("detail", c.arguments), c.opens);
        EXPECT_EQ(nav.depth(), before + (c.opens ? 1 : 0));
        if (c.opens) { EXPECT_EQ(nav.currentArguments().value("noteId").toString(), "n1"); }
    }
    // A missing argument and one of the wrong kind are logged with different words, each naming
    // the argument.
    EXPECT_TRUE(logged("refused: missing argument noteId"));
    EXPECT_TRUE(logged("refused: argument index"));
}

TEST_F(NavigatorTest, UnknownUnbuiltAndBrokenRoutesShowAnEmptyPageAndLog) {
    auto& nav = showChain();
    for (const QString route : {"nowhere", "unbuilt", "broken"}) {
        SCOPED_TRACE(route.toStdString());
        // The push succeeds even though there is no screen to show, and the route keeps its own
        // name. The empty page is a normal stack entry, so back() removes it and the depth ends at
        // 1.
        ASSERT_TRUE(nav.push(route));
        EXPECT_EQ(nav.currentRoute(), route);
        EXPECT_EQ(nav.currentPage()->objectName(), "navigatorEmptyPage");
        EXPECT_EQ(stackCurrent(), nav.currentPage());
        EXPECT_TRUE(nav.back());
    }
    EXPECT_TRUE(logged("unknown route nowhere"));
    EXPECT_TRUE(logged("route unbuilt has no screen yet"));
    EXPECT_TRUE(logged("route broken failed to load"));
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorTest, EscapeGoesBackUnlessThePageKeepsIt) {
    auto& nav = showChain();
    ASSERT_TRUE(nav.push("list"));
    ASSERT_TRUE(nav.push("detail", {{"noteId", "n1"}}));
    QQuickItem* detail = nav.currentPage();
    // With keepBack set, Escape raises the page's counter to 1 and the page stays. Once it is
    // cleared, the next Escape closes the page and the one after closes the list.
    detail->setProperty("keepBack", true);
    QTest::keyClick(&view_, Qt::Key_Escape);
    EXPECT_EQ(nav.currentRoute(), "detail");
    EXPECT_EQ(detail->property("backRequests").toInt(), 1);

    detail->setProperty("keepBack", false);
    QTest::keyClick(&view_, Qt::Key_Escape);
    EXPECT_EQ(nav.currentRoute(), "list");
    QTest::keyClick(&view_, Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
    // At the first page Esc changes nothing.
    QTest::keyClick(&view_, Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorTest, ReplaceSwapsTheTopPageAndPopToRootLeavesTheFirst) {
    auto& nav = showChain();
    ASSERT_TRUE(nav.push("detail", {{"noteId", "a"}}));
    // The new page takes the old one's place, so the depth stays at 2: the root's empty page and
    // note "b".
    ASSERT_TRUE(nav.replace("detail", {{"noteId", "b"}}));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.currentArguments().value("noteId").toString(), "b");
    EXPECT_EQ(stackView()->property("depth").toInt(), 2);
    // The required noteId is missing. The arguments are checked before the current page is given
    // up, so note "b" is still on top.
    EXPECT_FALSE(nav.replace("detail", {}));
    EXPECT_EQ(nav.currentArguments().value("noteId").toString(), "b");

    ASSERT_TRUE(nav.push("list"));
    nav.popToRoot();
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(stackView()->property("depth").toInt(), 1);
}

TEST_F(NavigatorTest, ANavigatorThatGoesTakesItsPagesControllersAtOnce) {
    auto& nav = showChain();
    ASSERT_TRUE(nav.push("list"));
    ASSERT_EQ(controllers_.size(), 1);
    // Destroying the navigator has to delete the page scopes directly; a deferred deletion would
    // leave the controller alive at the check below.
    navigator_.reset();
    // No turn of the event loop: what the container owns may be gone by the next one.
    EXPECT_TRUE(controllers_[0].isNull());
}

// Qt Quick shows every popup above all pages: a page pushed over a dialog's page closes
// the dialog (as Esc would), and a dialog asked for while its page is covered closes too.
TEST_F(NavigatorTest, APagePushedOverADialogClosesItAndACoveredPageOpensNone) {
    auto& nav = showChain();
    ASSERT_TRUE(nav.push("dialog"));
    QQuickItem* page = nav.currentPage();
    QObject* dialog = page->property("dialog").value<QObject*>();
    ASSERT_NE(dialog, nullptr);
    QMetaObject::invokeMethod(dialog, "ask");
    // "opened" turns true only when the popup has finished opening, so the test waits for it
    // instead of reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000));

    ASSERT_TRUE(nav.push("detail", {{"noteId", "n1"}}));
    // There is no wait here: the dialog must already be hidden when push() returns.
    EXPECT_FALSE(dialog->property("visible").toBool()) << "the dialog stays over the page pushed above it";
    EXPECT_EQ(page->property("dismissals").toInt(), 1) << "its opener hears it closed unanswered";
    EXPECT_TRUE(logged("closing a popup of the covered page dialog"));

    // The page is covered now, so this dialog is closed again and counts as a second dismissal.
    // The wait allows for a close that comes a little later.
    QMetaObject::invokeMethod(dialog, "ask");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->property("visible").toBool(); }, 2000))
        << "a dialog opened on a covered page shows over the page above it";
    EXPECT_EQ(page->property("dismissals").toInt(), 2);

    ASSERT_TRUE(nav.back());
    QMetaObject::invokeMethod(dialog, "ask");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->property("opened").toBool(); }, 2000))
        << "on its own page on top the dialog opens as ever";
    // The pause gives a late close time to happen, so the last check shows that the dialog stays
    // open.
    QTest::qWait(100);
    EXPECT_TRUE(dialog->property("opened").toBool());
}

// The rejected-model sheet opens at once over whatever page is on top and belongs to it:
// a page pushed above closes it, and the next rejection opens over the new top page.
TEST_F(NavigatorTest, TheRejectedModelSheetOpensOverThePageOnTopAsItsPopup) {
    auto& nav = showChain();
    ASSERT_TRUE(nav.push("list"));
    QQuickItem* list = nav.currentPage();
    // The search covers only the page's own object tree, so finding the sheet there proves that it
    // belongs to that page.
    const auto sheetOf = [](QQuickItem* page) { return page->findChild<QObject*>("modelRejectedSheet"); };
    const auto reject = [](const char* model) {
        ModelRejectionNotifier::instance()->publish(
            ModelRejection{LLMProvider::openai, QString::fromLatin1(model), std::nullopt, QString()});
        // Runs whatever the publishing has queued, so the test can look at the sheet straight
        // after.
        QCoreApplication::processEvents();
    };

    reject("model-a");
    ASSERT_TRUE(rejections_.isSheetOpen()) << "the rejection waited for another page";
    QObject* sheet = sheetOf(list);
    ASSERT_NE(sheet, nullptr) << "the sheet is not a popup of the page on top";
    // The screenshot below needs the sheet fully open, not halfway through its transition.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }, 2000));
    EXPECT_TRUE(saveScreenshot(view_, QStringLiteral("rejected_model_sheet_over_a_page_en")));

    // This rejection comes while the sheet for "model-a" is open. It is dropped, neither replacing
    // the sheet nor waiting for its turn.
    reject("model-b");
    EXPECT_EQ(rejections_.rejectedModelId(), "model-a") << "one sheet at a time";

    ASSERT_TRUE(nav.push("detail", {{"noteId", "n1"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rejections_.isSheetOpen(); }, 2000))
        << "the sheet stays over the page pushed above its own";
    QQuickItem* detail = nav.currentPage();
    // The same model again, now with no sheet open. It must show, because the dropped attempt
    // above does not count as having been shown.
    reject("model-b");
    ASSERT_TRUE(rejections_.isSheetOpen()) << "model-b was held back or its drop recorded a time";
    EXPECT_EQ(rejections_.rejectedModelId(), "model-b");
    EXPECT_NE(sheetOf(detail), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !sheetOf(list); }, 2000)) << "the closed sheet lingers on its page";

    // The detail page goes, and its sheet with it. The next rejection then opens over the root's
    // empty page, so even a page without a screen can carry the sheet.
    nav.popToRoot();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rejections_.isSheetOpen(); }, 2000))
        << "the sheet outlived its page";
    reject("model-c");
    EXPECT_TRUE(rejections_.isSheetOpen()) << "the first page's rejection";
    EXPECT_NE(sheetOf(nav.currentPage()), nullptr);
}

TEST_F(NavigatorTest, PushOnceGoesBackToAPageAlreadyOnTheStack) {
    auto& nav = showChain();
    ASSERT_TRUE(nav.pushOnce("list"));
    ASSERT_TRUE(nav.push("detail", {{"noteId", "n1"}}));
    QSignalSpy closed(&nav, &Navigator::pageClosed);
    // The list page is already second on the stack, so the detail page above it is closed and the
    // depth falls from 3 to 2. No new page is built, which is why the controller count stays at
    // one.
    ASSERT_TRUE(nav.pushOnce("list"));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.currentRoute(), "list");
    EXPECT_EQ(controllers_.size(), 1) << "a second list page was made";
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(nav.contains("list"));
    EXPECT_FALSE(nav.contains("detail"));

    // A page above it that keeps its back request keeps its place too.
    ASSERT_TRUE(nav.push("detail", {{"noteId", "n2"}}));
    nav.currentPage()->setProperty("keepBack", true);
    // Going back to the list would have to close the detail page, which refuses. The call returns
    // false and the stack is unchanged.
    EXPECT_FALSE(nav.pushOnce("list"));
    EXPECT_EQ(nav.currentRoute(), "detail");
}

TEST_F(NavigatorTest, AWaitForThePageOnTopEndsWhenItIsOnTopOrGone) {
    auto& nav = showChain();
    ASSERT_TRUE(nav.push("dialog"));
    ASSERT_TRUE(nav.push("detail", {{"noteId", "n1"}}));
    ASSERT_EQ(scopes_.size(), 1);
    // The dialog page lies under the detail page, so the wait stays open until back() uncovers it
    // and then gives true.
    auto waiting = NavigatorPageWait::untilOnTop(nav, scopes_[0]);
    QTest::qWait(50);
    EXPECT_FALSE(waiting.isReady());
    ASSERT_TRUE(nav.back());
    EXPECT_TRUE(TaskWaiter::wait(std::move(waiting)));

    ASSERT_TRUE(nav.push("detail", {{"noteId", "n2"}}));
    // This time the awaited page is removed along with the one above it. The wait ends with false
    // instead of hanging.
    auto gone = NavigatorPageWait::untilOnTop(nav, scopes_[0]);
    nav.popToRoot();
    EXPECT_FALSE(TaskWaiter::wait(std::move(gone)));
}

TEST(NavigatorDetached, RefusesToMoveWithoutAStackView) {
    ProviderContainer container;
    // The route table is empty, but an unknown name alone would open an empty page, as shown
    // above. The refusal comes from the absent StackView.
    Navigator nav(container, {});
    EXPECT_FALSE(nav.push("anything"));
    EXPECT_EQ(nav.depth(), 0);
}

}  // namespace
}  // namespace quillora::test
