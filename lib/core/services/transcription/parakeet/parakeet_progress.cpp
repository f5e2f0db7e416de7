/*
 * Puts phases and progress events into text. The functions build on each other: the name, the name
 * with its prefix, and the whole event.
 */
#include "core/services/transcription/parakeet/parakeet_progress.h"

namespace quillora {

QString parakeetPhaseName(ParakeetPhase phase) {
    switch (phase) {
        case ParakeetPhase::downloadingRuntime: return QStringLiteral("downloadingRuntime");
        case ParakeetPhase::downloadingModel: return QStringLiteral("downloadingModel");
        case ParakeetPhase::installing: return QStringLiteral("installing");
        case ParakeetPhase::ready: return QStringLiteral("ready");
        case ParakeetPhase::error: return QStringLiteral("error");
    }
    // Reached only by a value outside the enum. Without a default case, compilers can warn about a
    // phase that has no name yet.
    return {};
}

QString parakeetPhaseText(ParakeetPhase phase) { return QStringLiteral("ParakeetPhase.") + parakeetPhaseName(phase); }

QString ParakeetProgress::toString() const {
    // Two decimals are kept: 0.456 reads "0.46".
    QString text = QStringLiteral("ParakeetProgress(phase: ") + parakeetPhaseText(phase) + QStringLiteral(", fraction: ") +
                   QString::number(fraction, 'f', 2);
    if (detail) text += QStringLiteral(", detail: ") + *detail;
    return text + QLatin1Char(')');
}

}  // namespace quillora
