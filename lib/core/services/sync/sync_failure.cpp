/*
 * Sorts a caught exception into one of a fixed set of causes, and translates those causes to and
 * from the names kept in stored reports. Both directions read the same table, so a name written by
 * one is found by the other.
 */
#include "core/services/sync/sync_failure.h"

#include <array>
#include <utility>

#include "core/database/database_exception.h"
#include "core/services/sync/backend_exception.h"

namespace quillora {

namespace {

using Cause = SyncFailure::Cause;

// The size is written out: a new cause needs its own row and a larger count, or name() would store
// it as "other".
constexpr std::array<std::pair<Cause, const char*>, 10> kNames{{
    {Cause::notSignedIn, "notSignedIn"},
    {Cause::keyUnavailable, "keyUnavailable"},
    {Cause::deviceDeactivated, "deviceDeactivated"},
    {Cause::backendNotConfigured, "backendNotConfigured"},
    {Cause::network, "network"},
    {Cause::sessionRefused, "sessionRefused"},
    {Cause::backendStatus, "backendStatus"},
    {Cause::backendAnswer, "backendAnswer"},
    {Cause::database, "database"},
    {Cause::other, "other"},
}};

Cause causeOf(BackendException::Kind kind) {
    switch (kind) {
    case BackendException::Kind::notSignedIn: return Cause::notSignedIn;
    case BackendException::Kind::notConfigured: return Cause::backendNotConfigured;
    case BackendException::Kind::network: return Cause::network;
    case BackendException::Kind::unauthorized: return Cause::sessionRefused;
    case BackendException::Kind::http: return Cause::backendStatus;
    case BackendException::Kind::malformed: return Cause::backendAnswer;
    }
    return Cause::other;
}

}  // namespace

SyncFailure SyncFailure::caught(std::exception_ptr error) {
    try {
        // A null pointer must not be rethrown; it falls through to `other`.
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        const Cause cause = causeOf(e.kind());
        // Only backendStatus keeps the HTTP status; a refused session, for one, is returned with
        // status 0.
        return {cause, cause == Cause::backendStatus ? e.status() : 0};
    } catch (const DatabaseException&) {
        return {Cause::database};
    } catch (...) {
    }
    return {Cause::other};
}

QString SyncFailure::name() const {
    for (const auto& [known, text] : kNames)
        if (known == cause) return QString::fromLatin1(text);
    return QStringLiteral("other");
}

SyncFailure::Cause SyncFailure::causeNamed(const QString& name) {
    for (const auto& [known, text] : kNames)
        if (name == QLatin1String(text)) return known;
    return Cause::other;
}

}  // namespace quillora
