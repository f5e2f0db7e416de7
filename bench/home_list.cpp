// The home list at 10,000 and 100,000 notes: the time from opening the home screen to its
// first drawn list frame in a window already drawn, next to a bare SQLite read of the same rows' ids and titles,
// and the 95th-percentile frame time while scrolling it, next to a bare ListView of
// cards of the same height with plain labels, scrolled the same way in the same run.
// Goals: the first rows within 10 ms of the screen being made, first frame within 3x of the
// bare read; scroll p95 within 1.5x of the bare list.
// Two more figures say how far the first frame can go: the home screen opened again in the
// same window (what it costs once its types, glyphs and shaders are at hand), and the bare
// list's own first frame in that window.
// Run under the X server (xvfb-run); absolute frame times of the software renderer mean little.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <sqlite3.h>

#include "core/database/daos/notes_dao.h"
#include "core/theme/render_thread_fonts.h"
#include "core/utils/logger.h"
#include "core/widgets/shared_widgets.h"
#include "features/home/screens/home_controller.h"
#include "features/home/screens/home_screen_controller.h"
#include "features/home/screens/notes_list_model.h"
#include "support/home_test_rig.h"
#include "support/item_finder.h"

using namespace quillora;
using namespace quillora::test;

namespace {

const char* const kBareList = R"(
import QtQuick
import QtQuick.Controls
import Quillora
ListView {
    property int rows: 0
    property real rowHeight: 100
    objectName: "bareList"
    clip: true
    model: rows
    reuseItems: true
    delegate: Rectangle {
        required property int index
        width: ListView.view.width
        height: ListView.view.rowHeight
        color: AppTheme.card
        border.color: AppTheme.alpha(AppTheme.primary, 0.3)
        radius: 16
        Column {
            x: 14; y: 14; spacing: 8
            Label { text: "Note " + index; color: AppTheme.textPrimary; font.pixelSize: 16 }
            Label { text: "A short line of the note's text"; color: AppTheme.textSecondary }
        }
    }
}
)";

// What the window shows before its first screen: the root view while the application
// loads, a busy indicator, with the root view's imports. The application's engine has
// read those modules and made that view before the home screen opens, so the opening
// measured below does not pay for them either; everything of the home screen it does.
const char* const kRootWhileLoading = R"(
import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora
Rectangle {
    property bool loading: true
    color: AppTheme.screenBackground
    BusyIndicator { anchors.centerIn: parent; visible: parent.loading; running: visible }
    ColumnLayout { anchors.fill: parent; visible: !parent.loading; Loader {} Loader {} }
}
)";

void fill(HomeTestRig& rig, int count) {
    TaskWaiter::wait(rig.database.db().run([&](const SqlConnection& db) {
        db.transaction([&] {
            for (int i = 0; i < count; ++i) {
                NotesCompanion note = NotesCompanion::insert(QStringLiteral("note-%1").arg(i));
                note.title = QStringLiteral("Note %1").arg(i);
                note.transcriptRaw = QStringLiteral("Call the bank about the invoice %1, then water the plants and "
                                                    "write to the client about the draft.").arg(i);
                note.isTranscribed = true;
                note.recordedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + qint64(i) * 37);
                note.isPinned = i % 5000 == 17;
                note.isArchived = i % 10 == 0;
                NotesDao::insertNote(db, note);
            }
        });
    }));
}

// The ids and titles of the listed rows straight from SQLite (best of three), in ms.
double bareRead(const QString& path) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        sqlite3* db = nullptr;
        QElapsedTimer timer;
        timer.start();
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT id, title FROM notes WHERE is_archived = 0 AND trashed_at IS NULL "
                           "ORDER BY is_pinned DESC, recorded_at DESC",
                           -1, &stmt, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) bytes += sqlite3_column_bytes(stmt, 0) + sqlite3_column_bytes(stmt, 1);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        best = std::min(best, timer.nsecsElapsed() / 1e6);
        if (bytes == 0) std::printf("  (bare read found no rows)\n");
    }
    return best;
}

// Scrolls `list` by `step` pixels per frame for `frames` frames; the 95th percentile of
// the intervals between drawn frames, in ms.
double scrollP95(QQuickView& view, QQuickItem* list, int frames, qreal step) {
    // The swaps are signalled on the render thread and reach this one queued, so a few may
    // still arrive after the disconnect below: they find the counts alive, and stopped.
    struct Counts {
        QList<double> intervals;
        QElapsedTimer clock;
        qint64 last = -1;
        int drawn = 0;
        bool stopped = false;
    };
    auto counts = std::make_shared<Counts>();
    QObject::connect(&view, &QQuickWindow::frameSwapped, list, [counts, list, step] {
        if (counts->stopped) return;
        const qint64 now = counts->clock.nsecsElapsed();
        if (counts->last >= 0) counts->intervals << (now - counts->last) / 1e6;
        counts->last = now;
        ++counts->drawn;
        const qreal y = list->property("contentY").toReal() + step;
        const qreal end = list->property("contentHeight").toReal() - list->height();
        list->setProperty("contentY", y < end ? y : 0.0);
    });
    counts->clock.start();
    list->setProperty("contentY", step);
    while (counts->drawn < frames) QTest::qWait(5);
    counts->stopped = true;
    QObject::disconnect(&view, &QQuickWindow::frameSwapped, list, nullptr);
    QList<double> intervals = counts->intervals;
    std::sort(intervals.begin(), intervals.end());
    return intervals.isEmpty() ? 0 : intervals[int(intervals.size() * 0.95)];
}

// Stamps the first frame that shows a list's rows: the sync that finds `rowsShown()` true
// (asked on the render thread while the GUI thread waits for the sync, so the tree can be
// read then) and the swap that follows it, in ms of `clock`. A swap that merely arrives
// after the rows were made (a frame synchronised before them) does not count.
class ListFrameStamp {
public:
    ListFrameStamp(QQuickWindow& window, const QElapsedTimer& clock, std::function<bool()> rowsShown) {
        synced_ = QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &window,
            [this, &clock, rowsShown = std::move(rowsShown)] {
                if (syncedAt_ == 0 && rowsShown()) syncedAt_ = clock.nsecsElapsed();
            },
            Qt::DirectConnection);
        swapped_ = QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [this, &clock] {
                if (syncedAt_ != 0 && drawnAt_ == 0) drawnAt_ = clock.nsecsElapsed();
            },
            Qt::DirectConnection);
    }
    ~ListFrameStamp() {
        QObject::disconnect(synced_);
        QObject::disconnect(swapped_);
    }
    void waitForDrawn() const {
        while (drawnAt_ == 0) QTest::qWait(1);
    }
    double syncedMs() const { return syncedAt_ / 1e6; }
    double drawnMs() const { return drawnAt_ / 1e6; }

private:
    std::atomic<qint64> syncedAt_{0};
    std::atomic<qint64> drawnAt_{0};
    QMetaObject::Connection synced_;
    QMetaObject::Connection swapped_;
};

// Whether the home screen under `homeRoot` (none yet: no) shows a card of its list.
bool homeCardShown(const std::atomic<QQuickItem*>& homeRoot) {
    QQuickItem* root = homeRoot;
    if (!root) return false;
    QQuickItem* list = findItem(root, QStringLiteral("homeNotesList"));
    if (!list || !list->isVisible()) return false;
    for (QQuickItem* row : list->property("contentItem").value<QQuickItem*>()->childItems())
        if (row->objectName().startsWith(QStringLiteral("note_card_")) && row->isVisible()) return true;
    return false;
}

const QUrl kHomeScreenUrl(QStringLiteral("qrc:/features/home/screens/home_screen.qml"));

// The bare list of `rows` plain cards made in `view`, which has drawn before: the time
// from making it to the swap of the first frame that holds its rows, in ms: about the least
// that any screen showing a list of cards pays on this renderer, whatever its data costs.
double bareListFirstFrame(QQuickView& view, int rows, qreal rowHeight) {
    // Compiled before the clock starts: the figure is the list's making and drawing alone.
    QQmlComponent component(view.engine());
    component.setData(kBareList, QUrl());
    std::atomic<QQuickItem*> bare{nullptr};
    QElapsedTimer clock;
    clock.start();
    const ListFrameStamp stamp(view, clock, [&bare] {
        const QQuickItem* list = bare;
        const auto* content = list ? list->property("contentItem").value<QQuickItem*>() : nullptr;
        return content && content->childItems().size() > 1;
    });
    std::unique_ptr<QQuickItem> list(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{"rows", rows}, {"rowHeight", rowHeight}})));
    if (!list) return 0;
    list->setParentItem(view.contentItem());
    list->setSize(view.size());
    bare = list.get();
    stamp.waitForDrawn();
    bare = nullptr;
    list.reset();
    QTest::qWait(50);
    return stamp.drawnMs();
}

// The home screen opened once more in `view`, with new controllers over the same store:
// its types, glyphs and shaders are already at hand, so this is what the opening costs
// once everything a first opening meets for the first time has been met.
double reopenedHomeFirstFrame(QQuickView& view, HomeTestRig& rig) {
    std::atomic<QQuickItem*> shown{nullptr};
    QElapsedTimer clock;
    clock.start();
    HomeController home(rig.homeDependencies());
    HomeScreenController screen(rig.screenDependencies(home));
    QSignalSpy loaded(&home, &HomeController::notesLoaded);
    const ListFrameStamp stamp(view, clock, [&shown] { return homeCardShown(shown); });
    QQmlComponent component(view.engine(), kHomeScreenUrl);
    std::unique_ptr<QQuickItem> homeScreen(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"controller", QVariant::fromValue<QObject*>(&home)}, {"screen", QVariant::fromValue<QObject*>(&screen)}})));
    if (!homeScreen) return 0;
    homeScreen->setParentItem(view.contentItem());
    homeScreen->setSize(view.size());
    shown = homeScreen.get();
    stamp.waitForDrawn();
    if (loaded.isEmpty()) loaded.wait(120000);
    shown = nullptr;
    homeScreen.reset();
    QTest::qWait(50);
    return stamp.drawnMs();
}

void run(int count, bool print = true) {
    HomeTestRig rig;
    fill(rig, count);
    const double bare = bareRead(rig.database.path());

    // The window exists and has drawn once before the home screen opens, as in the
    // application, where the window is up before its first screen fills it: the window's
    // own first frame (the GL context, shaders and glyph caches of a new window, about
    // 100 ms under the software renderer) is printed apart and not counted.
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    rig.l10n.attachTo(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent rootComponent(view.engine());
    rootComponent.setData(kRootWhileLoading, QUrl());
    QObject* root = rootComponent.create();
    if (!root) {
        std::printf("the root view could not be created: %s\n", qPrintable(rootComponent.errorString()));
        return;
    }
    view.setContent(QUrl(), &rootComponent, root);
    view.resize(900, 700);
    // As the application does with its window when it starts: the render thread loads the
    // theme's fonts during the window's first frame, before any screen opens.
    RenderThreadFonts::warmUp(&view);
    QElapsedTimer windowClock;
    windowClock.start();
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::printf("the window was not shown\n");
        return;
    }
    QSignalSpy windowDrawn(&view, &QQuickWindow::frameSwapped);
    if (windowDrawn.isEmpty()) windowDrawn.wait(10000);
    const double windowFrame = windowClock.nsecsElapsed() / 1e6;

    QElapsedTimer opening;
    opening.start();
    root->setProperty("loading", false);
    HomeController home(rig.homeDependencies());
    HomeScreenController screen(rig.screenDependencies(home));
    const double controllersMade = opening.nsecsElapsed() / 1e6;
    // Listening from the start: a short list is read whole before its first frame.
    QSignalSpy loaded(&home, &HomeController::notesLoaded);
    double firstRows = 0;
    QObject::connect(&home, &HomeController::stateChanged, &view, [&] {
        if (firstRows == 0 && !home.isLoading() && home.noteCount() > 0) firstRows = opening.nsecsElapsed() / 1e6;
    });
    // A frame counts once its scene holds a card: the loading state's frame does not.
    std::atomic<QQuickItem*> homeRoot{nullptr};
    auto stamp = std::make_unique<ListFrameStamp>(view, opening, [&homeRoot] { return homeCardShown(homeRoot); });
    QQmlComponent homeComponent(view.engine(), kHomeScreenUrl);
    const double screenLoaded = opening.nsecsElapsed() / 1e6;
    std::unique_ptr<QQuickItem> homeScreen(qobject_cast<QQuickItem*>(
        homeComponent.createWithInitialProperties({{"controller", QVariant::fromValue<QObject*>(&home)},
                                               {"screen", QVariant::fromValue<QObject*>(&screen)}})));
    if (!homeScreen) {
        std::printf("the home screen could not be created: %s\n", qPrintable(homeComponent.errorString()));
        return;
    }
    const double screenCreated = opening.nsecsElapsed() / 1e6;
    homeScreen->setParentItem(view.contentItem());
    homeScreen->setSize(view.size());
    homeRoot = homeScreen.get();
    stamp->waitForDrawn();
    const double firstFrame = stamp->drawnMs();
    const double listSynced = stamp->syncedMs();
    stamp.reset();
    if (loaded.isEmpty()) loaded.wait(120000);
    const double allRows = opening.nsecsElapsed() / 1e6;

    QQuickItem* list = findItem(homeScreen.get(), QStringLiteral("homeNotesList"));
    QTest::qWait(200);
    qreal rowHeight = 100;
    if (QQuickItem* card = findItem(list, QStringLiteral("note_card_") + home.notesModel().noteIdAt(1))) rowHeight = card->height();
    const double homeP95 = scrollP95(view, list, 240, 37);

    // The anchor's first frame in the same window, once the home screen has gone (best of
    // three, so that it pays for no glyph or shader it alone would meet first).
    homeRoot = nullptr;
    homeScreen.reset();
    QTest::qWait(100);
    double bareFirst = 1e9;
    for (int round = 0; round < 3; ++round) bareFirst = std::min(bareFirst, bareListFirstFrame(view, home.noteCount(), rowHeight));
    double reopened = 1e9;
    for (int round = 0; round < 3; ++round) reopened = std::min(reopened, reopenedHomeFirstFrame(view, rig));

    QQuickView bareView;
    bareView.engine()->addImportPath(QStringLiteral("qrc:/"));
    bareView.setResizeMode(QQuickView::SizeRootObjectToView);
    bareView.resize(900, 700);
    QQmlComponent component(bareView.engine());
    component.setData(kBareList, QUrl());
    QObject* bareList = component.createWithInitialProperties({{"rows", home.noteCount()}, {"rowHeight", rowHeight}});
    bareView.setContent(QUrl(), &component, bareList);
    bareView.show();
    if (!QTest::qWaitForWindowExposed(&bareView)) {
        std::printf("the bare list's window was not shown\n");
        return;
    }
    QTest::qWait(200);
    const double bareP95 = scrollP95(bareView, qobject_cast<QQuickItem*>(bareList), 240, 37);

    if (!print) return;
    std::printf("%d notes (%d listed)\n", count, home.noteCount());
    std::printf("  bare SQLite read of ids and titles: %8.1f ms\n", bare);
    std::printf("  (a new window's own first frame:    %8.1f ms, not counted)\n", windowFrame);
    std::printf("  home screen to its first rows:      %8.1f ms   (goal <= 10)\n", firstRows);
    std::printf("  home screen to first list frame:    %8.1f ms   ratio %.2f (goal <= 3)\n", firstFrame, firstFrame / bare);
    std::printf("    split, each from the opening:  controllers %.1f, screen's types loaded %.1f, created %.1f,\n"
                "      first rows in %.1f, list frame synced %.1f, drawn %.1f ms\n",
                controllersMade, screenLoaded, screenCreated, firstRows, listSynced, firstFrame);
    std::printf("  the home screen opened again:       %8.1f ms   ratio %.2f (its types, glyphs and shaders met before)\n",
                reopened, reopened / bare);
    std::printf("  a bare ListView's first frame:      %8.1f ms   ratio %.2f (the home screen's first frame is %.2f of it)\n",
                bareFirst, bareFirst / bare, firstFrame / bareFirst);
    std::printf("  every row read (behind the list):   %8.1f ms\n", allRows);
    std::printf("  scroll p95, home list:              %8.1f ms   (cards %.0f px)\n", homeP95, rowHeight);
    std::printf("  scroll p95, bare list:              %8.1f ms   ratio %.2f (goal <= 1.5)\n", bareP95, homeP95 / bareP95);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QGuiApplication app(argc, argv);
    SharedWidgets::registerQmlTypes();
    quillora::Logger::setPrinter([](const QString&) {});
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // One small run first, so that the figures do not carry the process's one-time QML
    // compilation, which the application pays at start-up, before its first screen.
    run(200, false);
    // Counts on the command line run those sizes alone (`bench_home_list 10000`).
    QList<int> counts;
    for (const QString& argument : app.arguments().mid(1))
        if (const int count = argument.toInt(); count > 0) counts << count;
    if (counts.isEmpty()) counts = {10'000, 100'000};
    for (const int count : counts) run(count);
    return 0;
}
