#pragma once

#include "l10n/l10n.h"

#include <QString>
#include <optional>

namespace quillora {

// The user-facing text of a failed transcription job's error payload: "code:" and a
// code name becomes that code's message; anything else (a generic error's message, an
// unknown code) is shown as it is. No payload gives the empty text.
QString localizeTranscriptionError(const L10n& l10n, const std::optional<QString>& payload);

}  // namespace quillora
