/*
 * Checks how sync failures are classified and how their causes are stored by name. A caught
 * exception is turned into a cause, with the HTTP status kept where the backend answered with an
 * error status, and each cause must survive the trip to its name and back. Whatever is not
 * recognised, whether exception or name, ends as the cause "other".
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/database/database_exception.h"
#include "core/services/sync/backend_exception.h"
#include "core/services/sync/sync_failure.h"

namespace quillora::test {
namespace {

using Cause = SyncFailure::Cause;

// Only the http kind keeps its status: 503 is expected back, while the 401 of a refused session
// and the 200 of a bad body are dropped. A null pointer needs its own answer, because
// std::rethrow_exception must not be given one, and a thrown int is no std::exception.
TEST(SyncFailureTest, ACaughtFailureIsToldByItsTypeAndKindNotItsWords) {
    using Kind = BackendException::Kind;
    struct Case {
        const char* name;
        std::exception_ptr error;
        SyncFailure expected;
    };
    // Each message names another cause than its kind, so that a choice by words would show.
    const Case cases[] = {
        {"no session", std::make_exception_ptr(BackendException(Kind::notSignedIn, "HTTP 500")), {Cause::notSignedIn}},
        {"no backend", std::make_exception_ptr(BackendException(Kind::notConfigured, "unreachable")),
         {Cause::backendNotConfigured}},
        {"no answer", std::make_exception_ptr(BackendException(Kind::network, "not signed in")), {Cause::network}},
        {"refused", std::make_exception_ptr(BackendException(Kind::unauthorized, "malformed", 401)), {Cause::sessionRefused}},
        {"a status", std::make_exception_ptr(BackendException(Kind::http, "refused", 503)), {Cause::backendStatus, 503}},
        {"a bad body", std::make_exception_ptr(BackendException(Kind::malformed, "HTTP 502", 200)), {Cause::backendAnswer}},
        {"the database", std::make_exception_ptr(DatabaseException("backend unreachable")), {Cause::database}},
        {"anything else", std::make_exception_ptr(std::runtime_error("backend error (HTTP 500)")), {Cause::other}},
        {"not an exception", std::make_exception_ptr(42), {Cause::other}},
        {"nothing", nullptr, {Cause::other}},
    };
    for (const Case& c : cases) EXPECT_EQ(SyncFailure::caught(c.error), c.expected) << c.name;
}

TEST(SyncFailureTest, EveryCauseIsStoredUnderItsOwnNameAndReadBack) {
    // Listed by hand, so a new cause has to be added here to be covered. keyUnavailable and
    // deviceDeactivated do not appear among the caught exceptions above.
    const Cause causes[] = {Cause::notSignedIn,    Cause::keyUnavailable, Cause::deviceDeactivated, Cause::backendNotConfigured,
                            Cause::network,        Cause::sessionRefused, Cause::backendStatus,     Cause::backendAnswer,
                            Cause::database,       Cause::other};
    QStringList names;
    for (const Cause cause : causes) {
        const QString name = SyncFailure{cause}.name();
        EXPECT_EQ(SyncFailure::causeNamed(name), cause) << name.toStdString();
        names << name;
    }
    // Two causes sharing a name would shrink the list below the ten entries of the array.
    names.removeDuplicates();
    EXPECT_EQ(names.size(), qsizetype(std::size(causes)));
    // A name this build does not know must still be readable, so it gives a cause instead of an
    // error.
    EXPECT_EQ(SyncFailure::causeNamed("aCauseOfLater"), Cause::other);
    EXPECT_EQ(SyncFailure::causeNamed(""), Cause::other);
}

}  // namespace
}  // namespace quillora::test
