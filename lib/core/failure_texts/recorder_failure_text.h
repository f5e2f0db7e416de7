#pragma once

#include <QString>

#include "core/services/audio/recorder_failure_error.h"

namespace quillora {

class L10n;

// The text a screen shows for a recorder failure, in the language of `l10n`.
QString recorderFailureText(const L10n& l10n, RecorderFailure cause);

}  // namespace quillora
