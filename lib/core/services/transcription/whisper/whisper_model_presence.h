#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "core/services/settings/settings_service.h"

namespace quillora {

class WhisperBridge;

// Whether a local Whisper model can be used: its file must be there and larger than the
// smallest whole model. A file of exactly that size is taken for a stub left by a
// download that stopped. Any error counts as no model.
class WhisperModelPresence {
public:
    static QCoro::Task<bool> check(WhisperBridge& bridge, QString modelName);
    // The same as the settings' model check; `bridge` must outlive it.
    static SettingsService::ModelCheck checker(WhisperBridge& bridge);
};

}  // namespace quillora
