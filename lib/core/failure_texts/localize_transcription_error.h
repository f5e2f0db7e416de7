#pragma once

#include "l10n/l10n.h"

#include <QString>
#include <optional>

namespace quillora {

// The user-facing text of a failed transcription job's error payload: "code:" and a
// code name becomes that code's message, "failure:" and a failure's cause with its
// arguments that cause's message; anything else (a provider's own words, an unknown code or
// cause) is shown as it is. No payload gives the empty text.
QString localizeTranscriptionError(const L10n& l10n, const std::optional<QString>& payload);

}  // namespace quillora
