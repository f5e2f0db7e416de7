#pragma once

#include <QMetaType>
#include <QString>
#include <exception>
#include <optional>

#include "core/services/transcription/parakeet/parakeet_phase.h"

namespace quillora {

// One event of an installation: the phase, how far it is (0..1, 0 when not known) and,
// for the error phase, the failure's English text for the logs and the failure itself,
// which the screens word in the interface's language.
struct ParakeetProgress {
    ParakeetPhase phase = ParakeetPhase::downloadingRuntime;
    double fraction = 0.0;
    std::optional<QString> detail{};
    std::exception_ptr failure{};

    // "ParakeetProgress(phase: ParakeetPhase.ready, fraction: 1.00)", with ", detail: ..."
    // before the closing parenthesis when a detail is present.
    QString toString() const;

    bool operator==(const ParakeetProgress&) const = default;
};

}  // namespace quillora

Q_DECLARE_METATYPE(quillora::ParakeetProgress)
