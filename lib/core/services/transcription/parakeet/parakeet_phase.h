#pragma once

#include <QString>

namespace quillora {

// The stages of an engine installation, in the order a successful one passes them.
enum class ParakeetPhase { downloadingRuntime, downloadingModel, installing, ready, error };

// The value's name ("downloadingRuntime").
QString parakeetPhaseName(ParakeetPhase phase);
// "ParakeetPhase." and the value's name.
QString parakeetPhaseText(ParakeetPhase phase);

}  // namespace quillora
