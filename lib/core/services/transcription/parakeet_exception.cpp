/*
 * Ties each cause of a failure to a name for storage and to a text for the user. causeName() and
 * causeNamed() read the same table in opposite directions, and causeText() picks the localised
 * text. An unknown stored name comes back as no cause, which causeText() accepts and answers with
 * the general failure, so the two can be chained without a check between them.
 */
#include "core/services/transcription/parakeet_exception.h"

#include "l10n/l10n.h"

namespace quillora {

namespace {

using Cause = ParakeetException::Cause;

struct CauseName {
    Cause cause;
    QLatin1String name;
};

// These names are looked up again from stored data, so changing one makes earlier records fall
// back to the general text. A new cause needs a row here, or it is stored as "failed", and a case
// in causeText().
constexpr CauseName kNames[] = {
    {Cause::failed, QLatin1String("failed")},
    {Cause::platformUnsupported, QLatin1String("platformUnsupported")},
    {Cause::notInstalled, QLatin1String("notInstalled")},
    {Cause::runtimeDigestMissing, QLatin1String("runtimeDigestMissing")},
    {Cause::downloadRefused, QLatin1String("downloadRefused")},
    {Cause::downloadFailed, QLatin1String("downloadFailed")},
    {Cause::checksumMismatch, QLatin1String("checksumMismatch")},
    {Cause::archiveDamaged, QLatin1String("archiveDamaged")},
    {Cause::serverProgramMissing, QLatin1String("serverProgramMissing")},
    {Cause::modelFileMissing, QLatin1String("modelFileMissing")},
    {Cause::writeFailed, QLatin1String("writeFailed")},
    {Cause::readFailed, QLatin1String("readFailed")},
    {Cause::audioConversionFailed, QLatin1String("audioConversionFailed")},
    {Cause::recordingUnreadable, QLatin1String("recordingUnreadable")},
    {Cause::noFreePort, QLatin1String("noFreePort")},
    {Cause::serverNotStarted, QLatin1String("serverNotStarted")},
    {Cause::serverExited, QLatin1String("serverExited")},
    {Cause::serverStartTimedOut, QLatin1String("serverStartTimedOut")},
    {Cause::serverNoAnswer, QLatin1String("serverNoAnswer")},
};

}  // namespace

// what() hands out a pointer, so its text is built once and kept in the object. toString() reads
// message_, which is ready by then only because what_ is declared after it.
ParakeetException::ParakeetException(Cause cause, QString message, QString argument)
    : cause_(cause), message_(std::move(message)), argument_(std::move(argument)), what_(toString().toStdString()) {}

QString ParakeetException::causeName(Cause cause) {
    for (const CauseName& entry : kNames)
        if (entry.cause == cause) return entry.name;
    return QLatin1String("failed");
}

// The comparison is exact, including case: "notInstalled" is found, "NotInstalled" is not.
std::optional<ParakeetException::Cause> ParakeetException::causeNamed(const QString& name) {
    for (const CauseName& entry : kNames)
        if (entry.name == name) return entry.cause;
    return std::nullopt;
}

QString ParakeetException::causeText(const L10n& l10n, std::optional<Cause> cause, const QString& argument) {
    // No cause is treated as failed. Without a default label, compilers can warn when a new cause
    // has no case.
    switch (cause.value_or(Cause::failed)) {
    case Cause::failed: break;
    case Cause::platformUnsupported: return l10n.parakeetFailurePlatform();
    case Cause::notInstalled: return l10n.parakeetFailureNotInstalled();
    case Cause::runtimeDigestMissing: return l10n.parakeetFailureNoDigest();
    // The argument is inserted only by the texts that take it, such as an HTTP status of 404 here;
    // the other causes ignore it.
    case Cause::downloadRefused: return l10n.parakeetFailureRefused(argument);
    case Cause::downloadFailed: return l10n.parakeetFailureDownload();
    case Cause::checksumMismatch: return l10n.parakeetFailureChecksum();
    case Cause::archiveDamaged: return l10n.parakeetFailureArchiveDamaged();
    case Cause::serverProgramMissing: return l10n.parakeetFailureProgramMissing();
    case Cause::modelFileMissing: return l10n.parakeetFailureModelFileMissing(argument);
    case Cause::writeFailed: return l10n.parakeetFailureWrite(argument);
    case Cause::readFailed: return l10n.parakeetFailureRead(argument);
    case Cause::audioConversionFailed: return l10n.parakeetFailureAudioConversion();
    case Cause::recordingUnreadable: return l10n.parakeetFailureRecordingUnreadable();
    case Cause::noFreePort: return l10n.parakeetFailureNoPort();
    case Cause::serverNotStarted: return l10n.parakeetFailureServerNotStarted();
    case Cause::serverExited: return l10n.parakeetFailureServerExited(argument);
    case Cause::serverStartTimedOut: return l10n.parakeetFailureServerTimeout(argument);
    case Cause::serverNoAnswer: return l10n.parakeetFailureNoAnswer();
    }
    // Reached from the failed case, which leaves the switch without a text of its own.
    return l10n.parakeetFailureGeneral();
}

}  // namespace quillora
