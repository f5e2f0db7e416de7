#pragma once

#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "core/widgets/snackbar_queue.h"
#include "core/notes/repositories/writing_style_repository.h"
#include "features/settings/screens/settings_screen_controller.h"
#include "support/loaded_settings_fixture.h"
#include "support/qml_page_view.h"

namespace quillora::test {

// The settings page on the X server over a loaded settings store, in the application's
// style: opened at a section in a language, its drawn items found by name, clicked,
// scrolled to and expanded, and pictured with its texts audited.
class SettingsPageFixture : public LoadedSettingsFixture {
protected:
    using Wiring = std::function<void(SettingsScreenController::Dependencies&)>;
    // What the store holds when each test starts, besides the settings: nothing, the
    // built-in writing styles, or those and the system projects, as a first start leaves it.
    enum class Seed { nothing, writingStyles, firstStart };

    explicit SettingsPageFixture(Seed seed = Seed::nothing) : seed_(seed) {}
    void SetUp() override;
    // The page before the controllers it shows.
    void TearDown() override;

    // Shows the page at `section` in `language`; `wire` adds what the test's groups need.
    void openPage(std::optional<SettingsSection> section, const QString& language, const Wiring& wire);
    // What most pages are given: the writing styles of `styles`, a clipboard holding a key
    // and web links that open.
    void wireStylesClipboardAndLinks(SettingsScreenController::Dependencies& deps);

    // Searches the drawn tree (repeated rows and open popups included), visible items first.
    virtual QQuickItem* lookup(const QString& name);
    QQuickItem* item(const QString& name);
    bool shown(const QString& name);
    QString text(const QString& name);
    bool waitFor(const std::function<bool()>& done, int ms = 5000);
    bool waitShown(const QString& name, bool visible = true);
    void click(const QString& name);
    // Puts the item at the top of the view.
    void scrollTo(const QString& name);
    void expand(const QString& group);
    // Saves a picture and checks its texts.
    void picture(const QString& name);

    WritingStyleRepository styles{*database};
    std::unique_ptr<SettingsScreenController> screen;
    std::unique_ptr<QmlPageView> page;
    // Every message the page showed, as "kind: text".
    QStringList messages;
    // Set before openPage: the page gets a window's message bar, drawn over it, as the
    // application's navigator gives one (its `snackbars`).
    bool withMessageBar = false;
    SnackbarQueue messageBar;
    QQmlPropertyMap navigatorStandIn;

private:
    Seed seed_;
};

}  // namespace quillora::test
