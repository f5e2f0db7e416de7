#pragma once

#include <QQuickView>
#include <QSize>
#include <QStringList>

namespace quillora::test {

class HomePagePartsRig;

// The home screen in a real window under the X server, over a HomeTestRig's controllers
// and a HomePagePartsRig's view models, in the rig's language.
class HomeScreenWindow {
public:
    explicit HomeScreenWindow(HomePagePartsRig& parts);

    // Opens the screen the first time, at `size`, and lets it settle for `settleMs`; its
    // root, or null (with the error in `error`) when it could not be made.
    QQuickItem* show(QSize size, int settleMs);
    // Saves the picture `name` under build/screenshots/ and answers what the glyph and
    // clipping checks found on it, one line each (empty: nothing).
    QStringList picture(const QString& name);
    // The same, and what on it speaks another language than `language`; `userData` are the
    // texts the test itself put there.
    QStringList picture(const QString& name, const QString& language, const QStringList& userData = {});

    QQuickView view;
    QString error;
    // The screen's microphone hint (a CoachMarkOverlayController), when set before `show`.
    QObject* coachMark = nullptr;
    // Set before the first show: the rig's message bar is drawn over the screen.
    bool withMessageBar = false;

private:
    HomePagePartsRig& parts_;
};

}  // namespace quillora::test
