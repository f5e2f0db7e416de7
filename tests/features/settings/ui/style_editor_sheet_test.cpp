// The writing-style editor as a sheet of the settings page, in English, German and French,
// at the smallest window and a usual one: it opens at 85 % of the window and its handle
// drags it between half and 95 %, its scroll bar keeps clear of the fields, saving shows
// progress, the confirmation is brief, and a sheet dismissed with Esc or a click outside
// goes away with its editor as one closed by its button does.
#include <algorithm>

#include <QPointer>
#include <QQuickItem>
#include <QTest>

#include "core/theme/app_theme.h"
#include "support/database_worker_hold.h"
#include "support/item_finder.h"
#include "support/settings_page_fixture.h"

namespace quillora::test {

namespace {

class StyleEditorSheet : public SettingsPageFixture, public ::testing::WithParamInterface<const char*> {
protected:
    StyleEditorSheet() : SettingsPageFixture(Seed::firstStart) {}
    QString lang() const { return QString::fromLatin1(GetParam()); }

    // The settings page at its writing styles in a window of `size`, the new-style editor open.
    QObject* openEditor(QSize size) {
        openPage(SettingsSection::writingStyles, lang(),
                 [this](SettingsScreenController::Dependencies& deps) { wireStylesClipboardAndLinks(deps); });
        page->view().resize(size);
        QTest::qWait(100);
        scrollTo("settingsCreateStyle");
        click("settingsCreateStyle");
        EXPECT_TRUE(waitShown("style_editor_title"));
        QObject* sheet = lookup("writing_style_editor");
        if (!sheet) sheet = page->view().contentItem()->findChild<QObject*>("writing_style_editor");
        EXPECT_TRUE(sheet);
        EXPECT_TRUE(waitFor([&] { return sheet && sheet->property("opened").toBool(); }));
        QTest::qWait(250);
        return sheet;
    }
    QObject* editorSheet() { return page->view().contentItem()->findChild<QObject*>("writing_style_editor"); }
    qreal heightShare(QObject* sheet) { return sheet->property("height").toReal() / page->view().height(); }
    void dragHandle(int dy) {
        QQuickItem* handle = item("bottomSheetHandle");
        ASSERT_TRUE(handle);
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(&page->view(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(&page->view(), from + QPoint(0, dy * step / 10), 10);
        QTest::mouseRelease(&page->view(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, dy));
        QTest::qWait(100);
    }
    static QRectF sceneRect(QQuickItem* i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
};

struct WindowCase {
    QSize size;
    const char* name;
};
const WindowCase kWindows[] = {{QSize(900, 700), "900x700"}, {QSize(600, 500), "600x500"}};

}  // namespace

TEST_P(StyleEditorSheet, OpensAt85PercentDragsBetweenHalfAnd95AndItsScrollBarClearsTheFields) {
    for (const WindowCase& w : kWindows) {
        SCOPED_TRACE(w.name);
        QObject* sheet = openEditor(w.size);
        ASSERT_TRUE(sheet);
        EXPECT_NEAR(heightShare(sheet), 0.85, 0.01);
        picture(QStringLiteral("style_editor_sheet_%1_%2").arg(w.name, lang()));

        // The form is taller than the sheet: the bar shows and stands beside the fields.
        QQuickItem* bar = item("bottomSheetScrollBar");
        ASSERT_TRUE(bar);
        QQuickItem* scroller = bar->parentItem();
        ASSERT_TRUE(scroller);
        ASSERT_GT(scroller->property("contentHeight").toReal(), scroller->height());
        for (const char* field : {"style_name_field", "style_prompt_field", "style_context_field", "style_language_box",
                                  "style_save_button"}) {
            QQuickItem* f = item(field);
            ASSERT_TRUE(f) << field;
            EXPECT_FALSE(sceneRect(bar).intersects(sceneRect(f)))
                << field << " lies under the scroll bar: " << sceneRect(f).right() << " > " << sceneRect(bar).left();
        }

        // Dragged up it stops at 95 %, or where the title bar begins, which no popup covers.
        const qreal top = std::min(0.95, qreal(w.size.height() - AppTheme::titleBarHeight()) / w.size.height());
        dragHandle(-w.size.height());
        EXPECT_NEAR(heightShare(sheet), top, 0.01) << "dragged up, it stops at 95 % or below the title bar";
        dragHandle(w.size.height());
        EXPECT_NEAR(heightShare(sheet), 0.5, 0.01) << "dragged down, it stops at half";
        QMetaObject::invokeMethod(sheet, "close");
        ASSERT_TRUE(waitFor([&] { return editorSheet() == nullptr; }));
    }
}

// However the sheet goes, it and its editor go with it; only the close button and a save
// tell the list anything.
TEST_P(StyleEditorSheet, ADismissedSheetIsDestroyedWithItsEditor) {
    struct Case {
        const char* how;
        std::function<void()> dismiss;
    };
    const Case cases[] = {
        {"Esc", [this] { QTest::keyClick(&page->view(), Qt::Key_Escape); }},
        {"a click outside",
         [this] { QTest::mouseClick(&page->view(), Qt::LeftButton, Qt::NoModifier, QPoint(page->view().width() / 2, 10)); }},
        {"the close button", [this] { click("style_close_button"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QPointer<QObject> sheet = openEditor(QSize(900, 700));
        ASSERT_TRUE(sheet);
        QPointer<QObject> editor = sheet->property("editor").value<QObject*>();
        ASSERT_TRUE(editor);
        c.dismiss();
        EXPECT_TRUE(waitFor([&] { return sheet.isNull() && editor.isNull(); }))
            << "sheet " << (sheet ? "left" : "gone") << ", editor " << (editor ? "left" : "gone");
    }
}

// A save waiting for the store shows its progress in the button; the confirmation then
// stays one second.
TEST_P(StyleEditorSheet, SavingShowsProgressAndTheConfirmationIsBrief) {
    withMessageBar = true;
    QObject* sheet = openEditor(QSize(900, 700));
    ASSERT_TRUE(sheet);
    QObject* editor = sheet->property("editor").value<QObject*>();
    ASSERT_TRUE(editor);
    editor->setProperty("name", "Memo");
    editor->setProperty("stylePrompt", "Three bullet points.");
    // The button is at the form's end, below the sheet's fold.
    QQuickItem* bar = item("bottomSheetScrollBar");
    ASSERT_TRUE(bar);
    QQuickItem* scroller = bar->parentItem();
    scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
    QTest::qWait(80);
    {
        DatabaseWorkerHold hold(*database);
        click("style_save_button");
        ASSERT_TRUE(waitShown("style_save_progress")) << "no progress while the store is busy";
        EXPECT_FALSE(item("style_save_button")->isEnabled());
        picture("style_editor_saving_" + lang());
    }
    ASSERT_TRUE(waitFor([&] { return messageBar.showing(); })) << "no message after saving";
    EXPECT_EQ(messageBar.text(), page->l10n().current().styleSaved());
    EXPECT_EQ(messageBar.durationMs(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Languages, StyleEditorSheet, ::testing::Values("en", "de", "fr"));

}  // namespace quillora::test
