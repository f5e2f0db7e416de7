#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace quillora {

// The localized texts of the one-time "still running in the tray" notification.
struct TrayHintStrings {
    QString title;
    QString body;
};

// Set by the root view once its language is known; may answer nothing.
using TrayHintLocalization = std::function<std::optional<TrayHintStrings>()>;
TrayHintLocalization& trayHintLocalizationProvider();

}  // namespace quillora
