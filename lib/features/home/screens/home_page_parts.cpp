/*
 * Creates the four view models of one shown home page and ties them together. The navigation is
 * made first, because the selection's actions borrow from it how to open a note and the vault when
 * the caller supplied no way of its own. The menu is made last, since its actions call the
 * navigation and the project actions. All four are children of this object and end with it.
 */
#include "features/home/screens/home_page_parts.h"

#include <QPointer>
#include <algorithm>

#include "features/home/screens/home_controller.h"

namespace quillora {

HomePageParts::HomePageParts(HomeSelectionActions::Dependencies selection, HomeNavigation::Dependencies navigation,
                             HomeProjectActions::Dependencies project, MenuHooks hooks, QObject* parent)
    : QObject(parent) {
    // Both are taken out before the selection is moved away below; the menu still needs them at
    // the end.
    HomeController* home = selection.home;
    auto texts = selection.texts;
    navigation_ = new HomeNavigation(std::move(navigation), this);
    // The merged note opens on its page the way a tapped card does.
    if (!selection.openNote) {
        // Held weakly: a call that comes after the navigation is gone opens nothing.
        QPointer<HomeNavigation> opener(navigation_);
        selection.openNote = [opener](const VoiceNote& note) {
            if (opener) opener->openNote(note.id);
        };
    }
    if (!selection.openVault) {
        QPointer<HomeNavigation> opener(navigation_);
        selection.openVault = [opener]() -> QCoro::Task<bool> {
            // The caller awaits a task in either case, so a missing navigation is answered by a
            // small coroutine that returns false.
            if (!opener) return []() -> QCoro::Task<bool> { co_return false; }();
            return opener->unlockVaultAsync();
        };
    }
    selection_ = new HomeSelectionActions(std::move(selection), this);
    projectActions_ = new HomeProjectActions(std::move(project), this);
    // Calling an empty std::function throws, so a hook that may be absent is tested when its row
    // is chosen.
    const auto run = [](std::function<void()> action) {
        return [action = std::move(action)] {
            if (action) action();
        };
    };
    HomeNavigation* nav = navigation_;
    HomeProjectActions* projectActions = projectActions_;
    QHash<QString, std::function<void()>> actions{
        {QStringLiteral("translator"), [nav] { nav->openTranslator(); }},
        {QStringLiteral("synthesis"), run(hooks.synthesize)},
        {QStringLiteral("export"), [projectActions] { projectActions->exportCurrentProject(); }},
        {QStringLiteral("edit_context"), [projectActions] { projectActions->editContext(); }},
        {QStringLiteral("view_mode"), [home] { home->toggleCompactView(); }},
        {QStringLiteral("digest"), [nav] { nav->openDailyDigest(); }},
        {QStringLiteral("import"), run(hooks.importAudio)},
        {QStringLiteral("import_text"), run(hooks.importText)},
        {QStringLiteral("floating"), run(hooks.toggleFloatingBubble)},
        {QStringLiteral("settings"), [nav] { nav->openSettings(); }},
    };
    menu_ = new HomeOverflowMenu(*home, std::move(texts), std::move(actions), this);
}

HomePageParts::~HomePageParts() = default;

double HomePageParts::recordingAreaHeight(double available, bool landscape, bool liveTranscriptShown, bool hidden) {
    if (hidden || available <= 0) return 0;
    // Portrait with H = 1000 gives 0.3 H = 300, within the bounds, and 400 with the live
    // transcript.
    const double base = landscape ? std::clamp(0.5 * available, 100.0, 180.0) : std::clamp(0.3 * available, 240.0, 340.0);
    const double extra = liveTranscriptShown ? (landscape ? 80.0 : 100.0) : 0.0;
    // The body's height wins over the lower bounds: portrait with H = 200 has a base of 240, cut
    // here to 200.
    return std::clamp(base + extra, 0.0, available);
}

}  // namespace quillora
