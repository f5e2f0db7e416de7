// Screens rendered in a real window under the X server, in Slovak, Japanese, German,
// Chinese and English: every character must be drawn by an installed font (no empty boxes) and every
// text must fit its item. The screenshots are kept in the build folder
// (tests/l10n_screenshots/).
#include "support/screen_text_audit.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

#include "app/bootstrap/bootstrap_error_controller.h"
#include "core/testing/app_keys.h"
#include "core/theme/app_theme.h"
#include "core/widgets/shared_widgets.h"
#include "features/home/widgets/empty_state_tips.h"
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "l10n/l10n_scope.h"
#include "support/foreign_text_audit.h"
#include "support/home_test_rig.h"

namespace quillora::test {
namespace {

QString screenshotPath(const QString& name) {
    QDir dir(QCoreApplication::applicationDirPath());
    dir.mkpath(QStringLiteral("l10n_screenshots"));
    return dir.filePath(QStringLiteral("l10n_screenshots/%1.png").arg(name));
}

bool isCjk(char32_t c) {
    const QChar::Script script = QChar::script(c);
    return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
}

// The CJK characters of `text`, in order.
QString cjkOf(const QString& text) {
    QString cjk;
    for (const uint c : text.toUcs4())
        if (isCjk(c)) cjk += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    return cjk;
}

// The checks a person would make looking at the screenshot, done on the item tree:
// no empty boxes in place of characters, no text cut off; for every character outside
// ASCII, that its rendering differs from the box of a missing glyph; and CJK characters
// drawn by a CJK font, not by a font that happens to hold a few of them.
void auditScreen(QQuickItem* root) {
    const QStringList missing = ScreenTextAudit::missingGlyphs(root);
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
    const QStringList clipped = ScreenTextAudit::clippedTexts(root);
    EXPECT_TRUE(clipped.isEmpty()) << clipped.join('\n').toStdString();

    QSet<char32_t> seen;
    for (QQuickItem* item : ScreenTextAudit::textItems(root)) {
        const QFont font = item->property("font").value<QFont>();
        const QImage box = ScreenTextAudit::renderCharacter(ScreenTextAudit::kMissingCodePoint, font);
        const QString cjk = cjkOf(item->property("text").toString());
        for (const QString& family : ScreenTextAudit::shape(cjk, font).families)
            EXPECT_TRUE(family.contains("CJK")) << family.toStdString() << " draws " << cjk.toStdString();
        for (const uint c : item->property("text").toString().toUcs4()) {
            if (c < 0x80 || QChar::isSpace(c) || seen.contains(c)) continue;
            seen.insert(c);
            EXPECT_NE(ScreenTextAudit::renderCharacter(c, font), box)
                << "U+" << QString::number(c, 16).toUpper().toStdString() << " is drawn as a box in "
                << ScreenTextAudit::describe(item).toStdString();
        }
    }
}

// A window of the size the program opens with, showing one QML file of the library.
class RenderedScreen {
public:
    // `scope` (may be null) gives the screen its `l10n`.
    RenderedScreen(const QString& url, const QVariantMap& properties, QSize size, L10nScope* scope = nullptr) {
        SharedWidgets::registerQmlTypes();
        EmptyStateTips::registerQmlType();
        engine_.addImportPath(QStringLiteral("qrc:/"));
        if (scope) scope->attachTo(&engine_);
        window_.resize(size);
        window_.show();
        QQmlComponent component(&engine_, QUrl(url));
        QObject* object = component.createWithInitialProperties(properties);
        root_ = qobject_cast<QQuickItem*>(object);
        if (!root_) {
            delete object;
            errors_ = component.errorString();
            return;
        }
        root_->setParent(&window_);
        root_->setParentItem(window_.contentItem());
    }

    QQuickItem* root() const { return root_; }
    QString errors() const { return errors_; }
    QQuickWindow& window() { return window_; }

    // Renders a frame (which also lays the items out) and saves it.
    QImage capture(const QString& name) {
        const QImage image = window_.grabWindow();
        EXPECT_TRUE(image.save(screenshotPath(name))) << screenshotPath(name).toStdString();
        return image;
    }

private:
    QQmlEngine engine_;
    QQuickWindow window_;
    QQuickItem* root_ = nullptr;
    QString errors_;
};

class ScreenshotTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite() { QQuickStyle::setStyle(QStringLiteral("Material")); }
    void SetUp() override {
        ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs the X server of scripts/test";
    }
    QString code() const { return QString::fromLatin1(GetParam()); }
};

class StartUpScreenshotTest : public ScreenshotTest {};

// The screen's own texts are in the language it starts in; the error it shows comes from
// the system and the user's files, so it is written in the language under test too.
TEST_P(StartUpScreenshotTest, StartUpErrorScreen) {
    const L10n l10n = lookupL10n(code());
    const QMap<QString, QString> folders = {
        {QStringLiteral("en"), QStringLiteral("/home/john/Documents/notes.db")},
        {QStringLiteral("sk"), QStringLiteral("/home/ľubomír/Dokumenty/poznámky.db")},
        {QStringLiteral("ja"), QStringLiteral("/home/たろう/ドキュメント/音声メモ.db")},
        {QStringLiteral("de"), QStringLiteral("/home/jürgen/Dokumente/Größe.db")},
        {QStringLiteral("zh"), QStringLiteral("/home/小明/文档/语音笔记.db")}};
    const QString error = l10n.importError(l10n.databaseNotFound()) + QStringLiteral(" (") + folders[code()] + ')';
    const QString stack = QStringLiteral("#0 AppBootstrap::run() ") + folders[code()] +
                          QStringLiteral("\n#1 AppRunner::_runApp() app_runner.cpp:84");
    BootstrapErrorController controller(l10n, error, stack);
    RenderedScreen screen(QStringLiteral("qrc:/app/bootstrap/bootstrap_error_app.qml"),
                          {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&controller)}},
                          QSize(1280, 720));
    ASSERT_TRUE(screen.root()) << screen.errors().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window()));
    const QImage shot = screen.capture(QStringLiteral("bootstrap_error_%1").arg(code()));
    ASSERT_FALSE(shot.isNull());

    auto* details = screen.root()->findChild<QQuickItem*>(AppKeys::bootstrapErrorText());
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->property("text").toString().contains(error));
    QStringList shown;
    for (QQuickItem* item : ScreenTextAudit::textItems(screen.root())) shown << item->property("text").toString();
    for (const QString& text : {l10n.startupErrorTitle(), l10n.startupErrorMessage(), l10n.startupErrorCopy()})
        EXPECT_TRUE(shown.contains(text)) << text.toStdString() << " not in " << shown.join(" | ").toStdString();
    const QStringList foreign = ForeignTextAudit::foreignTexts(screen.root(), code(), {details->property("text").toString()});
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join('\n').toStdString();
    auditScreen(screen.root());
}

// A few notes as a person writing in the language would record them.
QStringList transcriptsIn(const QString& code) {
    const QMap<QString, QStringList> transcripts = {
        {QStringLiteral("sk"),
         {QStringLiteral("Zajtra o deviatej zavolať pánovi Ďurišovi ohľadom zmluvy, potom poslať účtovníčke "
                         "vyúčtovanie za máj a kúpiť kávu do kancelárie."),
          QStringLiteral("Nápad: v aplikácii by sa mala dať nastaviť tichá hodina – žiadne upozornenia po "
                         "desiatej večer.")}},
        {QStringLiteral("ja"),
         {QStringLiteral("明日の午前九時に田中さんへ契約の件で電話する。その後、経理に五月分の精算書を送り、"
                         "事務所用のコーヒーを買っておく。"),
          QStringLiteral("アイデア：アプリに「おやすみ時間」を設定できるようにしたい。夜十時以降は通知なし。")}},
        {QStringLiteral("zh"),
         {QStringLiteral("明天上午九点给王经理打电话谈合同的事，然后把五月份的报销单发给财务，再给办公室买咖啡。"),
          QStringLiteral("想法：应用里应该可以设置“免打扰时间”——晚上十点以后不再发送通知。")}},
        {QStringLiteral("de"),
         {QStringLiteral("Morgen um neun Herrn Müller wegen des Vertrags anrufen, danach der Buchhaltung die "
                         "Abrechnung für Mai schicken und Kaffee fürs Büro besorgen."),
          QStringLiteral("Idee: In der App sollte sich eine Ruhezeit einstellen lassen – keine Benachrichtigungen "
                         "nach zweiundzwanzig Uhr. Übrigens: Größenänderung prüfen.")}}};
    return transcripts.value(code);
}

// The home screen with notes and with none, at the window's usual size and at its
// smallest, over the real home controllers and a test store.
TEST_P(ScreenshotTest, HomeScreen) {
    L10nScope scope(code());
    ASSERT_EQ(scope.localeName(), code());
    for (const bool empty : {false, true}) {
        for (const QSize size : {QSize(900, 700), QSize(600, 500)}) {
            SCOPED_TRACE(std::string(empty ? "empty " : "notes ") + std::to_string(size.width()));
            HomeTestRig rig;
            rig.l10n.setLocale(code());
            if (!empty) {
                const QStringList texts = transcriptsIn(code());
                rig.addNote("1", 1, texts.value(0), std::nullopt, [&](VoiceNote& n) {
                    n.createdAt = QDateTime(rig.database.now().date(), QTime(9, 5));
                });
                rig.addNote("2", 2, texts.value(1), std::nullopt, [&](VoiceNote& n) {
                    n.createdAt = QDateTime(rig.database.now().date().addDays(-1), QTime(18, 42));
                });
                rig.addNote("3", 3, std::nullopt, std::nullopt, [&](VoiceNote& n) {
                    n.title = scope.current().importText();
                    n.createdAt = QDateTime(rig.database.now().date().addDays(-2), QTime(7, 30));
                });
            }
            rig.home();
            RenderedScreen screen(QStringLiteral("qrc:/features/home/screens/home_screen.qml"),
                                  {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&rig.home())},
                                   {QStringLiteral("screen"), QVariant::fromValue<QObject*>(&rig.screen())}},
                                  size, &scope);
            ASSERT_TRUE(screen.root()) << screen.errors().toStdString();
            screen.root()->setSize(size);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen.window()));
            QTest::qWait(100);
            const QImage shot = screen.capture(
                QStringLiteral("home_%1_%2_%3").arg(code(), empty ? "empty" : "notes").arg(size.width()));
            ASSERT_FALSE(shot.isNull());

            // The header and, with notes, every title are on the screen in the language.
            QStringList shown;
            for (QQuickItem* item : ScreenTextAudit::textItems(screen.root())) shown << item->property("text").toString();
            EXPECT_TRUE(shown.contains(scope.current().allNotes())) << shown.join(" | ").toStdString();
            if (!empty) {
                EXPECT_TRUE(shown.contains(scope.current().voiceNoteTitle(QStringLiteral("9:05"))))
                    << shown.join(" | ").toStdString();
            }
            auditScreen(screen.root());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, StartUpScreenshotTest, ::testing::Values("en", "de", "zh", "sk", "ja"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
INSTANTIATE_TEST_SUITE_P(Languages, ScreenshotTest, ::testing::Values("sk", "ja", "de", "zh"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The checks themselves, on characters and items made to fail them.
TEST(ScreenTextAuditTest, NamesTheCharacterNoFontDraws) {
    const QFont font;
    const QString probe = QStringLiteral("A") + QString::fromUcs4(U"\U000FFFFD") + QStringLiteral("中");
    EXPECT_EQ(ScreenTextAudit::shape(probe, font).missing, QString::fromUcs4(U"\U000FFFFD"));
    const auto drawn = ScreenTextAudit::shape(QString::fromUtf8("中文 日本語の文字 Ľúbivý kôň Größe"), font);
    EXPECT_TRUE(drawn.missing.isEmpty()) << drawn.missing.toStdString();
}

TEST(ScreenTextAuditTest, AMissingGlyphRendersAsTheSameBox) {
    const QFont font;
    const QImage box = ScreenTextAudit::renderCharacter(ScreenTextAudit::kMissingCodePoint, font);
    EXPECT_EQ(ScreenTextAudit::renderCharacter(0xFFFFC, font), box);
    EXPECT_NE(ScreenTextAudit::renderCharacter(U'語', font), box);
    EXPECT_NE(ScreenTextAudit::renderCharacter(U'ľ', font), box);
}

// Which regional cut of the CJK fonts draws kanji follows the system's locale
// (fontconfig's default language), not the interface language, so only "a CJK font" holds.
TEST(ScreenTextAuditTest, JapaneseIsDrawnByACjkFont) {
    for (const QString& text : {QStringLiteral("ひらがな"), QStringLiteral("カタカナ"), QStringLiteral("漢字")}) {
        const QStringList families = ScreenTextAudit::shape(text, QFont()).families;
        ASSERT_FALSE(families.isEmpty());
        for (const QString& family : families) EXPECT_TRUE(family.contains("CJK")) << family.toStdString();
    }
}

TEST(ScreenTextAuditTest, FlagsTextThatDoesNotFit) {
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(300, 200);
    window.show();
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Item {
    anchors.fill: parent
    Text { objectName: "tooNarrow"; width: 40; text: "A rather long label" }
    Text { objectName: "elided"; y: 20; width: 40; elide: Text.ElideRight; text: "A rather long label" }
    Text { objectName: "fits"; y: 40; text: "Short" }
    Text { objectName: "tooFewLines"; y: 60; width: 60; wrapMode: Text.Wrap; maximumLineCount: 1; text: "one two three four" }
    Text { objectName: "offWindow"; x: 280; y: 100; text: "Outside" }
    Item {
        clip: true; y: 140; width: 30; height: 40
        Text { objectName: "cutByParent"; text: "Clipped text" }
    }
})",
                      QUrl());
    auto* root = qobject_cast<QQuickItem*>(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    root->setParentItem(window.contentItem());
    window.grabWindow();
    const QString found = ScreenTextAudit::clippedTexts(root).join('\n');
    for (const char* name : {"tooNarrow", "tooFewLines", "offWindow", "cutByParent"})
        EXPECT_TRUE(found.contains(QLatin1String(name))) << name << " not flagged in:\n" << found.toStdString();
    for (const char* name : {"elided", "fits"})
        EXPECT_FALSE(found.contains(QLatin1String(name))) << name << " flagged in:\n" << found.toStdString();
    delete root;
}

}  // namespace
}  // namespace quillora::test
