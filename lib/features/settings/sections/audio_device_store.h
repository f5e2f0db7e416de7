#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

#include "features/settings/controllers/settings_controller.h"

namespace quillora {

using AudioDeviceSetter = QCoro::Task<void> (SettingsController::*)(std::optional<QString>, std::optional<QString>);

// Stores a chosen audio device and reports a failed write on the settings' own error line.
// A plain function: coroutine lambdas with parameters are unsafe with this compiler.
inline QCoro::Task<void> storeAudioDevice(SettingsController& settings, AudioDeviceSetter setter,
                                          std::optional<QString> id, std::optional<QString> label) {
    try {
        auto writing = (settings.*setter)(std::move(id), std::move(label));
        co_await std::move(writing);
    } catch (...) {
        settings.reportFailure(std::current_exception());
    }
}

}  // namespace quillora
