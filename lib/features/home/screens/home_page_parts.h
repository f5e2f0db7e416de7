#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "features/home/screens/home_navigation.h"
#include "features/home/screens/home_overflow_menu.h"
#include "features/home/screens/home_project_actions.h"
#include "features/home/screens/home_selection_actions.h"

namespace quillora {

// The home page's view models beside its life (HomeScreenController): the selection's
// actions, where the page leads, the overflow menu and the current project's actions,
// made together for one shown page. Also the sizes the page's layout is computed from.
class HomePageParts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* selection READ selectionObject CONSTANT)
    Q_PROPERTY(QObject* navigation READ navigationObject CONSTANT)
    Q_PROPERTY(QObject* menu READ menuObject CONSTANT)
    Q_PROPERTY(QObject* projectActions READ projectActionsObject CONSTANT)
public:
    // The menu's actions that other parts of the page run (synthesis, imports, the
    // floating bubble); absent ones only close the menu.
    struct MenuHooks {
        std::function<void()> synthesize;
        std::function<void()> importAudio;
        std::function<void()> importText;
        std::function<void()> toggleFloatingBubble;
    };

    HomePageParts(HomeSelectionActions::Dependencies selection, HomeNavigation::Dependencies navigation,
                  HomeProjectActions::Dependencies project, MenuHooks hooks, QObject* parent = nullptr);
    ~HomePageParts() override;

    HomeSelectionActions& selection() { return *selection_; }
    HomeNavigation& navigation() { return *navigation_; }
    HomeOverflowMenu& menu() { return *menu_; }
    HomeProjectActions& projectActions() { return *projectActions_; }

    // The recording area above the list, from the height H the body has: hidden 0; else
    // landscape 0.5 H within [100, 180], portrait 0.3 H within [240, 340], plus 80 or 100
    // while the live transcript shows, and never more than H.
    Q_INVOKABLE static double recordingAreaHeight(double available, bool landscape, bool liveTranscriptShown,
                                                  bool hidden);

private:
    QObject* selectionObject() const { return selection_; }
    QObject* navigationObject() const { return navigation_; }
    QObject* menuObject() const { return menu_; }
    QObject* projectActionsObject() const { return projectActions_; }

    HomeSelectionActions* selection_;
    HomeNavigation* navigation_;
    HomeProjectActions* projectActions_;
    HomeOverflowMenu* menu_;
};

}  // namespace quillora
