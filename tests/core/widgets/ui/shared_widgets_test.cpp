// The shared views on one page, rendered under the X server: every text drawn and
// fitting in English, German and Chinese, the icons drawn from the icon font, and the
// dialogs answering as their callers expect.
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/widgets/shared_widgets.h"
#include "core/widgets/snackbar_queue.h"
#include "l10n/l10n_scope.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {
namespace {

// Each test makes the page below anew through show(), once SetUp has prepared the engine, and the
// test's parameter is the language it runs in. Controls are then looked up by objectName, opened
// through their QML functions and driven with key and mouse events sent to the window. The results
// come back through signal spies, QML properties and the text audit. Lookups start at the view's
// root object, so show() has to succeed before find() is called.
const char* const kGallery = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillora

Rectangle {
    id: page
    required property var snackbars
    color: AppTheme.screenBackground
    Material.theme: Material.Dark
    Material.accent: AppTheme.primary

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        PageHeader {
            Layout.fillWidth: true
            title: l10n.t.allNotes
            subtitle: l10n.t.searchNotes
            showBack: true
            IconButton { objectName: "searchButton"; iconName: "search"; toolTip: l10n.t.search }
            IconButton { iconName: "more_vert"; toolTip: l10n.t.settings }
        }
        Flow {
            Layout.fillWidth: true
            Layout.margins: AppTheme.spacingL
            spacing: AppTheme.spacingS
            TagChip { name: "work"; tappable: true }
            TagChip { name: "ideas"; tagColor: AppTheme.success; removable: true; compact: true }
            ProjectChip { name: l10n.t.allNotes; count: 12; showArrow: true }
            ProjectChip { name: "Garden"; emoji: "🌱"; count: 3; highlighted: true; showArrow: true }
            Icon { name: "mic"; color: AppTheme.primary }
            Icon { name: "lock" }
            EmojiText { text: "✍️"; size: 20 }
        }
        // Every glyph the screens ask the icon font for.
        Flow {
            objectName: "iconNames"
            Layout.fillWidth: true
            Layout.leftMargin: AppTheme.spacingL
            spacing: AppTheme.spacingXs
            Repeater {
                model: ["lightbulb", "bubble_chart", "share", "push_pin", "check_circle_outline", "auto_awesome",
                        "style", "play_circle_outline", "mic_none", "view_headline", "view_agenda", "unfold_less",
                        "unfold_more", "search_off", "search", "clear", "settings", "play_arrow", "pause", "stop",
                        "check", "close", "expand_more", "folder_open", "arrow_back", "error_outline", "inbox"]
                Icon { required property string modelData; objectName: "icon_" + modelData; name: modelData; size: 20 }
            }
        }
        SectionHeader { Layout.fillWidth: true; text: l10n.t.settings; accent: true }
        ListTile { Layout.fillWidth: true; iconName: "folder_open"; title: l10n.t.importAudio; subtitle: l10n.t.emptyStateTipRecordDesc }
        SwitchTile { objectName: "compactTile"; Layout.fillWidth: true; iconName: "view_agenda"; title: l10n.t.compactView; checked: true }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            EmptyState { Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.fillHeight: true; iconName: "mic_none"; title: l10n.t.noRecordingsYet; text: l10n.t.tapButtonToStart }
            LoadingState { Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.fillHeight: true; text: l10n.t.search }
            ErrorState { Layout.fillWidth: true; Layout.preferredWidth: 1; Layout.fillHeight: true; title: l10n.t.transcriptionNotConfigured; message: l10n.t.recordDesktopHotkeyHint; retryText: l10n.t.openSettings }
        }
    }
    SnackbarHost { queue: page.snackbars }
    ConfirmDialog { objectName: "confirm"; title: l10n.t.confirm; message: l10n.t.transcriptionNotConfiguredDesc; destructive: true }
    TextInputDialog { objectName: "input"; title: l10n.t.importText; placeholder: l10n.t.searchNotes }
    BottomSheet { objectName: "sheet"; title: l10n.t.filterByTags
        ListTile { Layout.fillWidth: true; iconName: "label"; title: "work" }
        ListTile { Layout.fillWidth: true; iconName: "label"; title: "ideas" }
    }
}
)";

// The style is chosen before any test of the program loads Qt Quick Controls.
const bool kMaterialStyle = [] {
    // Namespace-scope initialisation runs this ahead of the tests; a style set after Qt Quick
    // Controls has loaded would have no effect.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// The parameter is a language code. It selects the texts and also ends the confirm and sheet
// screenshot names, so the runs do not overwrite each other's pictures.
class SharedWidgetsTest : public ::testing::TestWithParam<const char*> {
protected:
    // Types, import path and language scope all go to the engine here, because show() compiles the
    // page and evaluates its bindings at once.
    void SetUp() override {
        // A fatal failure in SetUp makes the test framework skip the test body, so no window is
        // tried without a display. A variable that is set but empty counts as absent too.
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
        SharedWidgets::registerQmlTypes();
        view_.engine()->addImportPath(QStringLiteral("qrc:/"));
        scope_.attachTo(view_.engine());
        // The page's root declares no size of its own; it takes the view's, so the size given to
        // show() is the one the layout works with.
        view_.setResizeMode(QQuickView::SizeRootObjectToView);
    }
    // Fatal assertions need a void function, so failures are recorded with EXPECT and end in a
    // null return, which the callers assert on. A second call within one test replaces the earlier
    // page.
    QQuickItem* show(QSize size) {
        view_.resize(size);
        QQmlComponent component(view_.engine());
        component.setData(kGallery, QUrl(QStringLiteral("qrc:/gallery_test.qml")));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        if (!component.isReady()) return nullptr;
        // The page declares snackbars as a required property, so creation fails unless it is given
        // here. Only a pointer is passed; the queue still belongs to the fixture.
        QObject* object = component.createWithInitialProperties({{"snackbars", QVariant::fromValue<QObject*>(&snackbars_)}});
        EXPECT_TRUE(object) << component.errorString().toStdString();
        if (!object) return nullptr;
        view_.setContent(QUrl(), &component, object);
        view_.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view_));
        return view_.rootObject();
    }
    // Searches QObject children, not visual ones, which is how the dialogs and the sheet are found
    // although they are popups and not items. Gives null for an unknown name or a wrong type.
    template <class T = QObject>
    T* find(const char* name) { return view_.rootObject()->findChild<T*>(QString::fromLatin1(name)); }

    L10nScope scope_{QString::fromLatin1(GetParam())};
    SnackbarQueue snackbars_;
    // Declared last and so destroyed first: the page goes away while the queue it is bound to and
    // the language scope still exist.
    QQuickView view_;
};

TEST_P(SharedWidgetsTest, EveryPieceDrawsItsTextsAndIcons) {
    // The same texts have to fit both a roomy window and a narrow one, where long translations run
    // out of space first.
    for (const QSize size : {QSize(1280, 800), QSize(600, 500)}) {
        SCOPED_TRACE(size.width());
        QQuickItem* root = show(size);
        ASSERT_TRUE(root);
        snackbars_.show({scope_.current().autoTranscribeMissingKey(), "error", 60000, {}, scope_.current().openSettings(), [] {}});
        QTest::qWait(200);
        // Saved before the audits, so a picture is there to look at when one of them fails, for
        // example shared_widgets_de_600.
        ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("shared_widgets_%1_%2").arg(GetParam()).arg(size.width())));
        // The audits return one entry per offending text; an empty list passes, and otherwise the
        // entries become the failure message.
        const QStringList missing = ScreenTextAudit::missingGlyphs(root);
        EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
        const QStringList clipped = ScreenTextAudit::clippedTexts(root);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();
        // Every text is drawn from the font's hinted glyphs (Text.NativeRendering), icons too.
        for (QQuickItem* item : ScreenTextAudit::textItems(root))
            EXPECT_EQ(item->property("renderType").toInt(), 1) << ScreenTextAudit::describe(item).toStdString();
        // An icon is one glyph of the icon font, not its name spelled out.
        for (QQuickItem* item : ScreenTextAudit::textItems(root)) {
            if (item->property("font").value<QFont>().family() != "Material Icons") continue;
            // A name spelled out, such as the twenty letters of check_circle_outline, would need
            // far more room than one glyph. The half pixel allows for rounding.
            EXPECT_LE(item->property("contentWidth").toReal(), item->width() + 0.5) << ScreenTextAudit::describe(item).toStdString();
        }
    }
}

TEST_P(SharedWidgetsTest, DialogsAnswerAsTheirCallersExpect) {
    ASSERT_TRUE(show(QSize(900, 700)));
    QObject* confirm = find("confirm");
    ASSERT_TRUE(confirm);
    // The signals are declared in QML and have no C++ member to point to, so the spies name them
    // by signature.
    QSignalSpy answered(confirm, SIGNAL(answered(bool)));
    QSignalSpy dismissed(confirm, SIGNAL(dismissed()));
    QMetaObject::invokeMethod(confirm, "ask");
    // A popup reports opened only after its entrance has finished; keys sent earlier might not
    // reach it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(confirm->property("opened").toBool()); }));
    ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("shared_widgets_confirm_%1").arg(GetParam())));
    QTest::keyClick(&view_, Qt::Key_Return);
    ASSERT_EQ(answered.size(), 1);
    EXPECT_TRUE(answered[0][0].toBool());
    // Waits until the dialog is gone, so that the next ask() starts from a closed one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!confirm->property("visible").toBool()); }));

    QMetaObject::invokeMethod(confirm, "ask");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(confirm->property("opened").toBool()); }));
    QTest::keyClick(&view_, Qt::Key_Escape);
    (void)QTest::qWaitFor([&] { return (dismissed.size()) == (1); });
    ASSERT_EQ(dismissed.size(), 1);
    // Still the one answer from Enter above: Esc dismisses without also answering false.
    EXPECT_EQ(answered.size(), 1);

    QObject* input = find("input");
    ASSERT_TRUE(input);
    QSignalSpy submitted(input, SIGNAL(submitted(QString)));
    // The QML function takes its argument as a QVariant, hence the wrapping. Two blanks as the
    // starting text show that whitespace alone cannot be confirmed.
    QMetaObject::invokeMethod(input, "ask", Q_ARG(QVariant, QVariant(QStringLiteral("  "))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(input->property("opened").toBool()); }));
    EXPECT_FALSE(input->property("canConfirm").toBool());
    QTest::keyClick(&view_, Qt::Key_Return);
    EXPECT_EQ(submitted.size(), 0);
    for (const char c : std::string("Milk")) QTest::keyClick(&view_, c);
    QTest::keyClick(&view_, Qt::Key_Return);
    ASSERT_EQ(submitted.size(), 1);
    // Trimmed because the starting blanks may still surround the typed word in the submitted text.
    EXPECT_EQ(submitted[0][0].toString().trimmed(), "Milk");

    QObject* sheet = find("sheet");
    ASSERT_TRUE(sheet);
    QMetaObject::invokeMethod(sheet, "open");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(sheet->property("opened").toBool()); }));
    // The window is 900 wide, so a sheet that simply filled it would fail this limit.
    EXPECT_LE(sheet->property("width").toReal(), 640);
    ASSERT_TRUE(saveScreenshot(view_, QStringLiteral("shared_widgets_sheet_%1").arg(GetParam())));
}

TEST_P(SharedWidgetsTest, TheSwitchTileAsksForTheFlipAndKeepsItsState) {
    ASSERT_TRUE(show(QSize(900, 700)));
    auto* tile = find<QQuickItem>("compactTile");
    ASSERT_TRUE(tile);
    QSignalSpy toggled(tile, SIGNAL(changeRequested(bool)));
    // Scene coordinates match those of the window, which is what the mouse event expects.
    const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
    QTest::mouseClick(&view_, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    ASSERT_EQ(toggled.size(), 1);
    // The page starts the tile as checked, so the click asks for the opposite, false.
    EXPECT_FALSE(toggled[0][0].toBool());
    // The owner did not store the change, so the tile still shows its state.
    EXPECT_TRUE(tile->property("checked").toBool());
}

// Names each run by its language code instead of an index, so a failure shows which translation
// broke.
INSTANTIATE_TEST_SUITE_P(Languages, SharedWidgetsTest, ::testing::Values("en", "de", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace quillora::test
