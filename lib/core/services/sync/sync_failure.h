#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace quillora {

// Why a sync run failed, beside the report's English text: a screen says it in its own
// language from this, never from the words of the text, and a stored report keeps it.
struct SyncFailure {
    enum class Cause {
        notSignedIn,          // no session, or no backend in this build
        keyUnavailable,       // the master key is not on this device
        deviceDeactivated,    // this device's slot was released
        backendNotConfigured, // a step found no backend address or key
        network,              // the backend did not answer
        sessionRefused,       // 401/403
        backendStatus,        // another failing HTTP answer; `status` holds it
        backendAnswer,        // a success whose body was not what sync expects
        database,             // the local notes database failed
        other,
    };
    Cause cause = Cause::other;
    int status = 0;

    // The cause of a failure caught while the steps ran.
    static SyncFailure caught(std::exception_ptr error);

    // The stored form ("backendStatus", "network", …) and back; a name not known here reads
    // as `other`, so a report stored by another version still shows as a failure.
    QString name() const;
    static Cause causeNamed(const QString& name);

    bool operator==(const SyncFailure&) const = default;
};

}  // namespace quillora
