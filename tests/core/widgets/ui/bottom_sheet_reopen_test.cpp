// A sheet that is kept and opened again, as the screens keep theirs: each opening shows
// its content from the top, whatever the last opening was scrolled to, so that its first
// row is where a person sees it and a click there lands on it.
#include <QFile>
#include <QQuickItem>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/item_finder.h"
#include "support/qml_page_view.h"

namespace quillora::test {
namespace {

const bool kMaterialStyle = [] {
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// Rows far taller than the sheet, as a long list of writing styles; `rows` set to 0 and
// back stands for a list that shows its progress while it is read again.
const char* const kPage = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillora

Rectangle {
    color: AppTheme.screenBackground
    BottomSheet {
        id: sheet
        objectName: "sheet"
        heightFraction: 0.5
        property int rows: 40
        property int clicks: 0
        Repeater {
            model: sheet.rows
            delegate: Button {
                required property int index
                objectName: "row" + index
                Layout.fillWidth: true
                text: "Row " + index
                onClicked: if (index === 0) sheet.clicks += 1
            }
        }
    }
}
)";

class BottomSheetReopenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        const QString path = dir_.filePath(QStringLiteral("page.qml"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPage);
        file.close();
        ASSERT_EQ(page_.show(QUrl::fromLocalFile(path), {}).toStdString(), "");
        sheet_ = page_.view().rootObject()->findChild<QObject*>(QStringLiteral("sheet"));
        ASSERT_TRUE(sheet_);
    }
    // Sheets live in the window's overlay, beside the page.
    QQuickItem* row(int index) { return findItem(page_.view().contentItem(), QStringLiteral("row%1").arg(index)); }
    QQuickItem* scroller() {
        for (QQuickItem* up = row(0); up; up = up->parentItem())
            if (up->inherits("QQuickFlickable")) return up;
        return nullptr;
    }
    bool opened() const { return QTest::qWaitFor([&] { return sheet_->property("opened").toBool(); }, 3000); }
    bool closed() const { return QTest::qWaitFor([&] { return !sheet_->property("visible").toBool(); }, 3000); }

    QTemporaryDir dir_;
    QmlPageView page_{900, 700};
    QObject* sheet_ = nullptr;
};

TEST_F(BottomSheetReopenTest, EachOpeningShowsTheFirstRowWhereverTheLastOneWasScrolledTo) {
    struct Case {
        const char* how;
        bool reloaded;  // the rows emptied and filled again in the same turn as the opening
    };
    const Case cases[] = {{"opened again as it was", false}, {"opened again with its rows read anew", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QMetaObject::invokeMethod(sheet_, "open");
        ASSERT_TRUE(opened());
        QQuickItem* list = scroller();
        ASSERT_TRUE(list);
        ASSERT_GT(list->property("contentHeight").toReal(), 2 * list->height()) << "the rows must not fit";
        // Scrolled to the end, as to a link below the rows, then closed.
        list->setProperty("contentY", list->property("contentHeight").toReal() - list->height());
        ASSERT_FALSE(isInSight(row(0)));
        QMetaObject::invokeMethod(sheet_, "close");
        ASSERT_TRUE(closed());

        if (c.reloaded) sheet_->setProperty("rows", 0);
        QMetaObject::invokeMethod(sheet_, "open");
        if (c.reloaded) sheet_->setProperty("rows", 40);
        ASSERT_TRUE(opened());
        ASSERT_TRUE(row(0));
        EXPECT_TRUE(isInSight(row(0))) << "the first row is scrolled out of the sheet";
        const int before = sheet_->property("clicks").toInt();
        QQuickItem* first = row(0);
        QTest::mouseClick(&page_.view(), Qt::LeftButton, Qt::NoModifier,
                          first->mapToScene(QPointF(first->width() / 2, first->height() / 2)).toPoint());
        EXPECT_TRUE(QTest::qWaitFor([&] { return sheet_->property("clicks").toInt() == before + 1; }, 2000))
            << "a click on the first row did not land on it";
        QMetaObject::invokeMethod(sheet_, "close");
        ASSERT_TRUE(closed());
    }
}

}  // namespace
}  // namespace quillora::test
