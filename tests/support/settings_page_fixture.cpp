/*
 * Runs the settings page in a QML view for tests. SetUp registers the QML types and seeds the
 * store, openPage builds a controller from the test's wiring and shows the page on it, and the
 * helpers then find items by object name to read, click or scroll them. Whatever looks up an item
 * goes through `page`, so openPage has to come first. A lookup through item() records a failure
 * for a missing name, while shown() just answers false.
 */
#include "support/settings_page_fixture.h"

#include <QQuickStyle>
#include <QTest>

#include "features/note_detail/widgets/note_detail_views.h"
#include "features/settings/widgets/settings_widgets.h"
#include "support/message_bar_overlay.h"
#include "support/screen_text_audit.h"
#include "support/screenshots.h"

namespace quillora::test {

namespace {

// The application's style, as its entry point chooses it, before any engine exists.
const bool kMaterialStyle = [] {
    // A namespace-scope initialiser normally runs before main, which is early enough: Qt Quick
    // Controls takes no new style once its types are loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    return true;
}();

// Depth first, a parent before its children. It follows childItems() rather than QObject children,
// so delegates of a repeater are found too. isVisible() is the effective visibility: an item
// inside a hidden parent counts as hidden.
QQuickItem* findDrawn(QQuickItem* root, const QString& name, bool visibleOnly) {
    if (!root) return nullptr;
    if (root->objectName() == name && (!visibleOnly || root->isVisible())) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findDrawn(child, name, visibleOnly)) return found;
    return nullptr;
}

}  // namespace

void SettingsPageFixture::SetUp() {
    SettingsWidgets::registerQmlTypes();
    NoteDetailViews::registerQmlTypes();
    LoadedSettingsFixture::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the seeding has to be
    // stopped here.
    if (HasFatalFailure()) return;
    // firstStart runs both steps, writingStyles only the second, nothing neither.
    if (seed_ == Seed::firstStart) awaitTask(database->initSystemProjects());
    if (seed_ != Seed::nothing) awaitTask(database->initBuiltInWritingStyles());
}

void SettingsPageFixture::wireStylesClipboardAndLinks(SettingsScreenController::Dependencies& deps) {
    deps.writingStyles = &styles;
    deps.readClipboard = [] { return QStringLiteral("sk-from-clipboard-0123456789"); };
    deps.openUrl = [](const QUrl&) { return true; };
}

void SettingsPageFixture::TearDown() {
    page.reset();
    screen.reset();
}

void SettingsPageFixture::openPage(std::optional<SettingsSection> section, const QString& language, const Wiring& wire) {
    // The old page goes before its controller, because its QML holds a plain pointer to it.
    page.reset();
    screen.reset();
    page = std::make_unique<QmlPageView>(900, 1100);
    page->l10n().setLocale(language);
    SettingsScreenController::Dependencies deps;
    deps.settings = &controller;
    deps.l10n = &page->l10n();
    // Looks up `page` when called, and passes a missing code on as an empty text.
    deps.switchLocale = [this](const std::optional<QString>& code) { page->l10n().setLocale(code.value_or("")); };
    deps.versionText = "1.2.3+4";
    // Runs after the defaults, so a test can replace them, and before the dependencies are moved
    // into the controller.
    wire(deps);
    screen = std::make_unique<SettingsScreenController>(std::move(deps), section);
    QObject::connect(screen.get(), &SettingsScreenController::message,
                     [this](const QString& text, const QString& kind) { messages << kind + ": " + text; });
    QVariantMap properties{{"controller", QVariant::fromValue<QObject*>(screen.get())}};
    if (withMessageBar) {
        navigatorStandIn.insert(QStringLiteral("snackbars"), QVariant::fromValue<QObject*>(&messageBar));
        properties.insert(QStringLiteral("navigator"), QVariant::fromValue<QObject*>(&navigatorStandIn));
    }
    const QString error = page->show(QUrl("qrc:/features/settings/screens/settings_screen.qml"), properties);
    // Ends only openPage: the calling test runs on unless it checks for a fatal failure itself.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    if (!withMessageBar) return;
    QString barError;
    ASSERT_TRUE(addMessageBar(page->view(), messageBar, &barError)) << barError.toStdString();
}

QQuickItem* SettingsPageFixture::lookup(const QString& name) {
    QQuickItem* root = page->view().contentItem();
    // A visible item wins over a hidden one of the same name that comes earlier in the tree. The
    // second pass still finds hidden items.
    if (QQuickItem* found = findDrawn(root, name, true)) return found;
    return findDrawn(root, name, false);
}

QQuickItem* SettingsPageFixture::item(const QString& name) {
    QQuickItem* found = lookup(name);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; callers must cope
    // with null.
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

bool SettingsPageFixture::shown(const QString& name) {
    QQuickItem* found = lookup(name);
    return found && found->isVisible();
}

QString SettingsPageFixture::text(const QString& name) {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
}

bool SettingsPageFixture::waitFor(const std::function<bool()>& done, int ms) {
    // The condition is tested before each 10 ms pause and once more at the end, so it must bear
    // repeated calls. The default 5000 ms gives up to 500 pauses; under 10 ms there is a single
    // check.
    for (int i = 0; i < ms / 10 && !done(); ++i) QTest::qWait(10);
    return done();
}

bool SettingsPageFixture::waitShown(const QString& name, bool visible) {
    // Waiting for `visible` false also succeeds when no such item exists.
    return waitFor([&] { return shown(name) == visible; });
}

void SettingsPageFixture::click(const QString& name) {
    QQuickItem* target = item(name);
    if (target) page->click(target);
    QTest::qWait(40);
}

void SettingsPageFixture::scrollTo(const QString& name) {
    QQuickItem* target = item(name);
    QQuickItem* scroll = item("settingsScroll");
    if (!target || !scroll) return;
    // Measured in the content's own coordinates, so the result does not depend on the current
    // scroll position.
    const qreal y = target->mapToItem(scroll->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y();
    // The furthest the view can scroll, 0 when the content fits. With content 2000 high in a view
    // of 1100 it is 900, so an item at 1500 scrolls to 900 and not to 1492.
    const qreal most = std::max(0.0, scroll->property("contentHeight").toReal() - scroll->height());
    scroll->setProperty("contentY", std::min(std::max(0.0, y - 8), most));
    QTest::qWait(60);
}

void SettingsPageFixture::expand(const QString& group) {
    scrollTo("settingsGroup_" + group);
    // The header is clicked only while the body is hidden, so a group that is already open is left
    // alone.
    if (!shown("settingsGroup_" + group + "_body")) click("settingsGroup_" + group + "_header");
    ASSERT_TRUE(waitShown("settingsGroup_" + group + "_body"));
}

void SettingsPageFixture::picture(const QString& name) {
    QTest::qWait(200);  // sheets and dialogs finish their entrance
    EXPECT_TRUE(saveScreenshot(page->view(), name)) << name.toStdString();
    QQuickItem* root = page->view().contentItem();
    // Compared as joined text instead of by count, so a failure prints the offending texts.
    EXPECT_EQ(ScreenTextAudit::missingGlyphs(root).join('\n').toStdString(), "") << name.toStdString();
    EXPECT_EQ(ScreenTextAudit::clippedTexts(root).join('\n').toStdString(), "") << name.toStdString();
}

}  // namespace quillora::test
