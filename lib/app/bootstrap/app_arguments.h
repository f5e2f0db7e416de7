#pragma once

#include <QStringList>

namespace quillora {

// What the command line asked of the application.
class AppArguments {
public:
    // True when the window should start hidden in the tray.
    static bool startInTray();
    static void setStartInTray(bool value);
    // Only the whole argument "--tray", written exactly so, counts.
    static bool hasTrayFlag(const QStringList& arguments);
};

}  // namespace quillora
