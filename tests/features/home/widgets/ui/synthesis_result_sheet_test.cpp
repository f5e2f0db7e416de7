// The synthesis sheet in a window: its header with the project and the three actions, a
// long text that scrolls below a header that stays, saving closes it, and its pictures
// in English and Hungarian pass the glyph and clipping checks.
#include <QTest>
#include <gtest/gtest.h>

#include "core/utils/logger.h"
#include "core/widgets/snackbar_queue.h"
#include "features/home/widgets/synthesis_result_sheet_controller.h"
#include "sheet_stage.h"

namespace quillora::test {
namespace {

// What a rich-text editor shows, as plain text with its line breaks.
QString shownText(QQuickItem* edit) {
    QString text;
    QMetaObject::invokeMethod(edit, "getText", Q_RETURN_ARG(QString, text), Q_ARG(int, 0),
                              Q_ARG(int, edit->property("length").toInt()));
    // Rich text may separate paragraphs with U+2029 and lines with U+2028; both become "\n" so
    // that the result can be compared with the string given to the controller.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Twelve numbered paragraphs with a blank line between them, enough to overflow the sheet. The
// result depends on the language alone, so a test can call it once for the input and again for the
// expected text.
QString longSynthesis(const QString& code) {
    const QString paragraph =
        code == "hu" ? QStringLiteral("A projekt célja a hangjegyzetek gyors rendszerezése. A csapat megállapodott "
                                      "abban, hogy a kiadás előtt minden nyitott feladatot lezár, és az ügyfél "
                                      "visszajelzéseit hétfőig összegyűjti.")
                     : QStringLiteral("The project aims to organise voice notes quickly. The team agreed to close "
                                      "every open task before the release and to collect the customer's feedback "
                                      "by Monday.");
    QStringList parts;
    for (int i = 1; i <= 12; ++i) parts << QStringLiteral("%1. ").arg(i) + paragraph;
    return parts.join(QStringLiteral("\n\n"));
}

class SynthesisResultSheetUiTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so without a display no
        // window is opened.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        // Log lines are swallowed during the test; TearDown puts the usual printer back for the
        // tests that follow.
        Logger::setPrinter([](const QString&) {});
    }
    void TearDown() override { Logger::resetPrinter(); }
    QString code() const { return QString::fromLatin1(GetParam()); }

    // The session takes its texts from the stage's own language scope, so its messages follow the
    // locale set on that page. It keeps a pointer into the stage: declare it after the stage, as
    // the tests do, so that it is destroyed first.
    std::unique_ptr<SynthesisResultSheetController> session(const QString& icon, const QString& name, const QString& text,
                                                            SheetStage& stage) {
        SynthesisResultSheetController::Dependencies d;
        d.saveAsNote = [this]() -> QCoro::Task<void> {
            ++saves;
            co_return;
        };
        d.copyText = [](const QString&) {};
        d.snackbars = &snackbars;
        L10nScope* scope = &stage.page().l10n();
        d.texts = [scope]() -> const L10n& { return scope->current(); };
        return std::make_unique<SynthesisResultSheetController>(std::move(d), icon, name, text);
    }

    SnackbarQueue snackbars;
    int saves = 0;
};

TEST_P(SynthesisResultSheetUiTest, TheTextScrollsUnderAFixedHeaderAndSavingCloses) {
    SheetStage stage(900, 700, QStringLiteral("SynthesisResultBottomSheet { objectName: \"sheet\" }"));
    ASSERT_TRUE(stage.error().isEmpty()) << stage.error().toStdString();
    // Set before the session is shown, so that the sheet's first picture is already in the tested
    // language.
    stage.page().l10n().setLocale(code());
    auto s = session(QStringLiteral("🚀"), code() == "hu" ? QStringLiteral("Kiadási terv") : QStringLiteral("Launch plan"),
                     longSynthesis(code()), stage);
    QObject* sheet = stage.object("sheet");
    ASSERT_TRUE(sheet);
    // An untyped parameter of a QML function is a QVariant, so the controller is wrapped in one;
    // with another argument type invokeMethod would not find `show`.
    QMetaObject::invokeMethod(sheet, "show", Q_ARG(QVariant, QVariant::fromValue<QObject*>(s.get())));
    QTest::qWait(300);
    ASSERT_TRUE(sheet->property("visible").toBool());
    // Opens at 70 % of the window's height.
    EXPECT_NEAR(sheet->property("height").toDouble(), 700 * 0.7, 1.0);
    const QStringList problems = stage.picture(QStringLiteral("synthesis_result_sheet_%1").arg(code()));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();

    QQuickItem* save = stage.find("synthesisSaveAsNote");
    QQuickItem* text = stage.find("synthesisText");
    ASSERT_TRUE(save && text);
    EXPECT_EQ(shownText(text), longSynthesis(code()));
    // The text is taller than the sheet: it scrolls, the header does not move.
    QQuickItem* flick = text->parentItem();
    while (flick && !flick->inherits("QQuickFlickable")) flick = flick->parentItem();
    // The walk up the parents ends at null when no Flickable encloses the text; the check stops
    // the test before `flick` is used.
    ASSERT_TRUE(flick && flick->inherits("QQuickFlickable"));
    EXPECT_GT(flick->property("contentHeight").toDouble(), flick->height());
    // Scene coordinates of the button before the scroll. Equal coordinates after `contentY` is set
    // to 400 show that the button lies outside the scrolled content.
    const QPointF before = save->mapToScene(QPointF(0, 0));
    flick->setProperty("contentY", 400);
    QTest::qWait(50);
    EXPECT_EQ(save->mapToScene(QPointF(0, 0)), before);

    // Copying comes first because it must leave the sheet open; the save after it closes the sheet
    // and needs it still there.
    stage.click(stage.find("synthesisCopy"));
    QTest::qWait(50);
    EXPECT_TRUE(sheet->property("visible").toBool()) << "copying closed the sheet";
    stage.click(save);
    // Closing takes some time, so this polls up to 50 times 20 ms, one second in all, and stops as
    // soon as the sheet is hidden.
    for (int i = 0; i < 50 && sheet->property("visible").toBool(); ++i) QTest::qWait(20);
    EXPECT_FALSE(sheet->property("visible").toBool());
    EXPECT_EQ(saves, 1);
}

TEST_P(SynthesisResultSheetUiTest, WithoutIconOrNameOnlyTheHeadingShows) {
    SheetStage stage(600, 500, QStringLiteral("SynthesisResultBottomSheet { objectName: \"sheet\" }"));
    ASSERT_TRUE(stage.error().isEmpty()) << stage.error().toStdString();
    stage.page().l10n().setLocale(code());
    // A model's answer is shown as written, markup and all.
    const QString text = QStringLiteral("Short <b>not bold</b> & <i>plain</i>.");
    auto s = session(QString(), QString(), text, stage);
    QObject* sheet = stage.object("sheet");
    ASSERT_TRUE(sheet);
    QMetaObject::invokeMethod(sheet, "show", Q_ARG(QVariant, QVariant::fromValue<QObject*>(s.get())));
    const QStringList problems = stage.picture(QStringLiteral("synthesis_result_sheet_bare_%1").arg(code()));
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    // The items exist without an icon or a name and are merely hidden, so find() still returns
    // them.
    EXPECT_FALSE(stage.find("synthesisProjectIcon")->isVisible());
    EXPECT_FALSE(stage.find("synthesisProjectName")->isVisible());
    // Were the markup interpreted, the editor would hold "Short not bold & plain." and the
    // comparison would fail.
    EXPECT_EQ(shownText(stage.find("synthesisText")), text);
}

// Runs each test once per language; the code itself becomes the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Languages, SynthesisResultSheetUiTest, ::testing::Values("en", "hu"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
