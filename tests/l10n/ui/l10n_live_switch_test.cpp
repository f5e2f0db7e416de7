// An open QML page changes its texts when the language switches, without being reloaded.
#include "l10n/l10n_scope.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The four texts cover the ways a page reads the catalogue: a plain member, a call with a list of
// arguments, a call with named arguments, and the language code. The object names are what textOf
// searches for.
const char* const kPage = R"(
import QtQuick
Rectangle {
    width: 400; height: 200
    Column {
        Text { objectName: "plain"; text: l10n.t.continueAnyway }
        Text { objectName: "withArgument"; text: l10n.tr("transcribedIn", ["2.5"]) }
        Text { objectName: "counted"; text: l10n.tr("trashedNotesCount", {count: 3}) }
        Text { objectName: "language"; text: l10n.localeName }
    }
}
)";

// A missing item yields a marker with its name, so the comparison fails with a readable message
// instead of a null pointer being used.
QString textOf(QQuickItem* root, const char* name) {
    auto* item = root->findChild<QQuickItem*>(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

TEST(L10nLiveSwitchTest, OpenPageFollowsTheLanguage) {
    L10nScope scope("en");
    QQuickView view;
    // Attached before the page is loaded, since its bindings look up l10n as they are created. The
    // scope is declared before the view and so outlives it.
    scope.attachTo(view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    const QString file = QDir(QDir::tempPath()).filePath("l10n_live_switch_page.qml");
    {
        // The inner block closes the file, which writes out buffered data, before the view reads
        // it. A page left over from an earlier run is overwritten.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(kPage);
    }
    view.setSource(QUrl::fromLocalFile(file));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QQuickItem* root = view.rootObject();

    EXPECT_EQ(textOf(root, "plain"), "Continue");
    EXPECT_EQ(textOf(root, "withArgument"), "Transcribed in 2.5s");
    EXPECT_EQ(textOf(root, "counted"), "3 notes in trash");

    // No events are processed between the switch and the checks, so the bindings must have updated
    // by the time setLocale returns.
    scope.setLocale("ja");
    EXPECT_EQ(view.rootObject(), root);  // the same page, not a reloaded one
    EXPECT_EQ(textOf(root, "withArgument"), QString::fromUtf8("2.5秒で文字起こし完了"));
    EXPECT_EQ(textOf(root, "counted"), QString::fromUtf8("ゴミ箱に3件のノート"));
    EXPECT_EQ(textOf(root, "language"), "ja");

    // A second switch shows that the bindings still follow after the first change.
    scope.setLocale("de");
    EXPECT_EQ(textOf(root, "plain"), "Fortfahren");
    EXPECT_EQ(textOf(root, "withArgument"), "Transkribiert in 2.5s");
}

}  // namespace
}  // namespace quillora::test
