/*
 * Builds the microphone hint's overlay controller and lets the page drive it. One lambda works out
 * the show flag from the home state and the window's visibility; it runs on each stateChanged or
 * visibleChanged signal, and once directly so the hint starts out right.
 */
#include "features/home/screens/home_coach_mark.h"

#include <QPointer>
#include <QWindow>

#include "core/helpers/coach_marks_service.h"
#include "core/widgets/coach_mark_overlay_controller.h"
#include "features/home/screens/home_controller.h"

namespace quillora {

CoachMarkOverlayController* HomeCoachMark::create(HomeController& home, const QString& message, TimerScheduler& timers,
                                                  QObject* parent, QWindow* window) {
    auto* coachMark = new CoachMarkOverlayController(CoachMarksService::microphone, message, true, secondsShown, timers,
                                                     parent);
    // Kept apart from the pointer, which also turns null when the window is destroyed: no window
    // given counts as on screen, a destroyed one as off screen.
    const bool watchesWindow = window != nullptr;
    const QPointer<QWindow> shownIn(window);
    const auto update = [coachMark, &home, watchesWindow, shownIn] {
        const bool onScreen = !watchesWindow || (shownIn && shownIn->isVisible());
        coachMark->setShow(onScreen && wanted(home));
    };
    QObject::connect(&home, &HomeController::stateChanged, coachMark, update);
    if (window) QObject::connect(window, &QWindow::visibleChanged, coachMark, update);
    update();
    return coachMark;
}

bool HomeCoachMark::wanted(const HomeController& home) {
    // Expanded, selecting or searching, the page hides the panel the hint points at.
    const bool panelShown = !home.notesExpanded() && !home.isSelectionMode() && !home.isSearching();
    return panelShown && !home.isLoading() && home.noteCount() == 0;
}

}  // namespace quillora
