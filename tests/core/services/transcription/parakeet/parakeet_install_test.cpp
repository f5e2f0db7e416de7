// Installing the engine from release archives served by a loopback server.
#include <QDir>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "core/services/transcription/parakeet/parakeet_service.h"
#include "core/services/transcription/parakeet_exception.h"
#include "parakeet_test_archives.h"
#include "servers/loopback_http_server.h"
#include "support/task_waiter.h"

namespace quillora::test {
namespace {

using Response = LoopbackHttpServer::Response;
using Cause = ParakeetException::Cause;
using Told = std::pair<Cause, QString>;

// The cause and argument of a failure; a marker for none or for another kind of exception.
Told toldBy(const std::optional<ParakeetException>& failure) {
    // Each marker pairs Cause::failed with an argument in brackets. No expectation below uses that
    // pair, so a missing or foreign failure shows up as a readable mismatch.
    if (!failure) return {Cause::failed, QStringLiteral("(no failure)")};
    return {failure->cause(), failure->argument()};
}

// Progress events carry their failure as an exception_ptr, whose content can be read only by
// rethrowing it. A null pointer falls through to the "(no failure)" marker.
Told toldBy(std::exception_ptr failure) {
    try {
        // rethrow_exception must not be given a null pointer, hence the test before it.
        if (failure) std::rethrow_exception(failure);
    } catch (const ParakeetException& e) {
        // The explicit optional selects the overload above, so both sources of a failure are
        // compared as the same kind of pair.
        return toldBy(std::optional<ParakeetException>(e));
    } catch (...) {
        return {Cause::failed, QStringLiteral("(another exception)")};
    }
    return toldBy(std::nullopt);
}

// Shared setup: the loopback server offers a runtime and a model archive, and the service under
// test downloads from it into a temporary directory. A test changes the responses or rebuilds the
// service, calls install(), then looks at the requests, the events, the kept failure and the
// directory.
class ParakeetInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // makeService() copies http.baseUrl() into the options, so the server has to listen before
        // the first service is made.
        ASSERT_TRUE(http.listen());
        runtimeArchive = ParakeetTestArchives::tarBz2(ParakeetTestArchives::runtimeEntries(platform.serverProgram));
        modelArchive = ParakeetTestArchives::tarBz2(ParakeetTestArchives::modelEntries());
        // tarBz2() returns no bytes when the archive could not be opened for writing; going on
        // would test the download of an empty file.
        ASSERT_FALSE(runtimeArchive.isEmpty());
        // The handler looks up the response members when a request arrives, so a test may replace
        // them at any time before install(). Requests are matched by the archive name at the end
        // of the path; owner and release tag play no part here and are checked in the first test.
        http.setHandler([this](const LoopbackHttpServer::Request& request) {
            if (request.path().endsWith(platform.runtimeArchive.toUtf8())) return runtimeResponse;
            if (request.path().endsWith(ParakeetPlatform::modelArchive.toUtf8())) return modelResponse;
            return Response::text(404, "Not Found");
        });
        runtimeResponse = Response::text(200, runtimeArchive);
        modelResponse = Response::text(200, modelArchive);
        makeService(ParakeetTestArchives::sha256(runtimeArchive));
    }

    // Replaces the service with a fresh one on the same root directory and forgets the events of
    // the previous one. What is already on disk stays. onPlatform affects only the service: the
    // fixture's own platform stays Linux x86_64 and still names the runtime archive the handler
    // serves.
    void makeService(const QString& digest, ParakeetPlatform onPlatform = ParakeetPlatform::linux("x86_64")) {
        ParakeetService::Options options;
        options.platform = onPlatform;
        options.endpoints.downloadHost = http.baseUrl();
        options.endpoints.releaseOwner = QStringLiteral("owner");
        options.endpoints.runtimeSha256 = digest;
        options.rootDirectory = dir.filePath("parakeet");
        service = std::make_unique<ParakeetService>(options);
        events.clear();
        // With no context object the lambda is called directly on emission, so events holds the
        // progress in the order it was reported.
        QObject::connect(service.get(), &ParakeetService::progress, [this](const ParakeetProgress& p) { events.append(p); });
    }

    // The failure's message of an installation, or empty when it succeeded; the failure is kept.
    QString install() {
        // Cleared first so that the cause of an earlier call cannot pass for this one. Exceptions
        // of other types are not caught and fail the test by themselves.
        failure.reset();
        try {
            TaskWaiter::wait(service->install());
        } catch (const ParakeetException& e) {
            failure = e;
            return e.message();
        }
        return {};
    }

    // Joins neighbouring events of one phase: fractions 0.0, 0.5 and 1.0 of downloadingRuntime
    // followed by installing give two phases. A phase that came back after another would be listed
    // twice, so comparing this list also checks that nothing runs backwards.
    QList<ParakeetPhase> phases() const {
        QList<ParakeetPhase> out;
        for (const ParakeetProgress& p : events)
            if (out.isEmpty() || out.back() != p.phase) out.append(p.phase);
        return out;
    }

    // A file that cannot be opened reads as empty, which differs from each content the tests
    // expect.
    QByteArray read(const QString& path) const {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // An empty name gives the service's root directory itself.
    QString root(const QString& name) const { return dir.filePath("parakeet/" + name); }
    bool serverInstalled() const { return QFileInfo::exists(root("runtime/" + platform.serverProgram)); }

    const ParakeetPlatform platform = ParakeetPlatform::linux("x86_64");
    QTemporaryDir dir;
    LoopbackHttpServer http;
    QByteArray runtimeArchive, modelArchive;
    Response runtimeResponse, modelResponse;
    std::unique_ptr<ParakeetService> service;
    QList<ParakeetProgress> events;
    std::optional<ParakeetException> failure;
};

TEST_F(ParakeetInstallTest, InstallsTheServerAndTheModelPassingThePhasesInOrder) {
    EXPECT_FALSE(service->isInstalled());

    ASSERT_EQ(install(), QString());

    // The second and later reports within a download are folded together here; their fractions are
    // checked below.
    EXPECT_EQ(phases(), (QList<ParakeetPhase>{ParakeetPhase::downloadingRuntime, ParakeetPhase::downloadingModel,
                                              ParakeetPhase::installing, ParakeetPhase::ready}));
    EXPECT_EQ(events.front(), (ParakeetProgress{ParakeetPhase::downloadingRuntime, 0.0, {}}));
    EXPECT_EQ(events.back(), (ParakeetProgress{ParakeetPhase::ready, 1.0, {}}));
    // Walks the leading runtime events only and stops at the next phase. The fraction may stand
    // still but not drop, and the download has to end at 1.0 before the model starts.
    double last = 0;
    for (const ParakeetProgress& p : events) {
        if (p.phase != ParakeetPhase::downloadingRuntime) break;
        EXPECT_GE(p.fraction, last);
        last = p.fraction;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);

    // Stops the test here if the count is wrong, because the next lines index the list. The order
    // matters too: the runtime is fetched before the model, and the two come from different
    // release tags.
    ASSERT_EQ(http.requests().size(), 2);
    EXPECT_EQ(http.requests()[0].path(), "/owner/sherpa-onnx/releases/download/v1.13.4/" + platform.runtimeArchive.toUtf8());
    EXPECT_EQ(http.requests()[1].path(),
              "/owner/sherpa-onnx/releases/download/asr-models/sherpa-onnx-nemo-parakeet-tdt-0.6b-v3-int8.tar.bz2");

    EXPECT_TRUE(service->isInstalled());
    EXPECT_TRUE(QFileInfo(root("runtime/" + platform.serverProgram)).isExecutable());
    // The archive keeps its files in bin/ and lib/, the installation puts them side by side.
    // other-tool, README.md and the .DLL file are in the archive as well and must be left out on
    // Linux. entryList() sorts by name, which fixes the order of the expected list.
    EXPECT_EQ(QDir(root("runtime")).entryList(QDir::Files),
              (QStringList{"libonnxruntime.so", platform.serverProgram}));
    // Of two libraries of one name the later path wins.
    EXPECT_EQ(read(root("runtime/libonnxruntime.so")), "first");
    // Each model file contains its own name, so two files written under each other's names would
    // be noticed.
    for (const QString& file : ParakeetService::modelFiles()) EXPECT_EQ(read(root("model/" + file)), "model " + file.toUtf8());
    // Nothing of the work is left behind.
    EXPECT_EQ(QDir(root("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"model", "runtime"}));
}

TEST_F(ParakeetInstallTest, ASecondInstallWaitsForTheRunningOne) {
    runtimeResponse.delayMs = 300;  // the second call arrives while the first downloads
    // Both calls are made before either is awaited, so they overlap within the 300 ms delay.
    auto first = service->install();
    auto second = service->install();
    TaskWaiter::wait(std::move(first));
    TaskWaiter::wait(std::move(second));

    // One download of each archive, and the second call finds the engine installed.
    EXPECT_EQ(http.requests().size(), 2);
    // The ready event of the second call follows that of the first, and phases() merges the two.
    // The count below tells them apart: one ready for each caller, with no second download in
    // between.
    EXPECT_EQ(phases(), (QList<ParakeetPhase>{ParakeetPhase::downloadingRuntime, ParakeetPhase::downloadingModel,
                                              ParakeetPhase::installing, ParakeetPhase::ready}));
    EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const ParakeetProgress& p) { return p.phase == ParakeetPhase::ready; }),
              2);
    EXPECT_TRUE(service->isInstalled());
    EXPECT_EQ(QDir(root("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"model", "runtime"}));
}

TEST_F(ParakeetInstallTest, AnInstallAfterAFailedOneTriesAgain) {
    int runtimeRequests = 0;
    // The handler refers to the local counter, which is why both installations are awaited before
    // the test returns.
    http.setHandler([&](const LoopbackHttpServer::Request& request) {
        if (!request.path().endsWith(platform.runtimeArchive.toUtf8())) return modelResponse;
        // The first runtime request gets a 500 and later ones the archive. The delay applies to
        // both, keeping the first installation busy while the second is called.
        Response r = ++runtimeRequests == 1 ? Response::text(500, "down") : runtimeResponse;
        r.delayMs = 200;
        return r;
    });
    auto first = service->install();
    auto second = service->install();
    // The waiting call does not inherit the failure of the first. It makes its own attempt, which
    // is the second runtime request counted below.
    EXPECT_THROW(TaskWaiter::wait(std::move(first)), ParakeetException);
    EXPECT_NO_THROW(TaskWaiter::wait(std::move(second)));
    EXPECT_EQ(runtimeRequests, 2);
    EXPECT_TRUE(service->isInstalled());
}

TEST_F(ParakeetInstallTest, AnInstalledEngineIsOnlyReportedReady) {
    ASSERT_EQ(install(), QString());
    // Dropping the events and requests of the first installation leaves only what the second call
    // causes.
    events.clear();
    http.clearRequests();

    ASSERT_EQ(install(), QString());

    EXPECT_EQ(events, (QList<ParakeetProgress>{{ParakeetPhase::ready, 1.0, {}}}));
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(ParakeetInstallTest, ARuntimeWithAnotherDigestIsNeverUnpacked) {
    // The service expects the digest of other bytes while the server still sends the intact
    // archive, so the download succeeds and the checksum alone can stop it.
    makeService(ParakeetTestArchives::sha256("another release"));

    const QString failure = install();

    EXPECT_TRUE(failure.startsWith("Runtime archive checksum mismatch (expected ")) << failure.toStdString();
    EXPECT_TRUE(failure.contains(ParakeetTestArchives::sha256(runtimeArchive))) << failure.toStdString();
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.back().phase, ParakeetPhase::error);
    // The detail is the message with the exception's type name in front.
    EXPECT_EQ(events.back().detail, "ParakeetException: " + failure);
    // The local string hides the fixture's member of the same name, hence this->.
    EXPECT_EQ(toldBy(this->failure), (Told{Cause::checksumMismatch, ""}));
    EXPECT_EQ(toldBy(events.back().failure), (Told{Cause::checksumMismatch, ""}));
    EXPECT_FALSE(serverInstalled());
    // Nothing may remain under the names used during the work, neither unpacked nor still packed.
    EXPECT_FALSE(QFileInfo::exists(root("_rt_tmp")));
    EXPECT_FALSE(QFileInfo::exists(root("runtime.tar.bz2.part")));
    EXPECT_FALSE(service->isInstalled());
}

TEST_F(ParakeetInstallTest, AModelArchiveWithoutTokensFailsWithTheMissingFile) {
    // The archive itself is valid and lacks one file, so the failure comes from looking through
    // its content and not from the download.
    modelResponse = Response::text(200, ParakeetTestArchives::tarBz2(ParakeetTestArchives::modelEntries("tokens.txt")));

    EXPECT_EQ(install(), "Model archive does not contain required file: tokens.txt");

    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(toldBy(failure), (Told{Cause::modelFileMissing, "tokens.txt"}));
    // The event keeps the English detail and carries the failure itself for the screens.
    EXPECT_EQ(events.back(), (ParakeetProgress{ParakeetPhase::error, 0.0,
                                               QStringLiteral("ParakeetException: Model archive does not contain required file: tokens.txt"),
                                               events.back().failure}));
    EXPECT_EQ(toldBy(events.back().failure), (Told{Cause::modelFileMissing, "tokens.txt"}));
    // The runtime was complete, but is not put in place without its model.
    EXPECT_FALSE(serverInstalled());
    // isEmpty() is true for a missing directory as well, so either outcome is accepted.
    EXPECT_TRUE(QDir(root("model")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(root("_runtime_staged")));
    EXPECT_FALSE(service->isInstalled());
}

TEST_F(ParakeetInstallTest, FailedDownloadsReachTheCallerWithoutAnErrorEvent) {
    // The message of a refused download names the full address, while its argument holds only the
    // HTTP status.
    const QString runtimeUrl = http.baseUrl().toString() + "/owner/sherpa-onnx/releases/download/v1.13.4/" + platform.runtimeArchive;
    Response truncated = Response::text(200, runtimeArchive);
    truncated.behaviour = LoopbackHttpServer::Behaviour::truncate;
    // The messages are compared by their beginning because the rest depends on the network error.
    // The cause tells a server that answered with an error status (downloadRefused) from a
    // transfer that broke off (downloadFailed).
    struct Case {
        const char* name;
        Response runtime;
        Response model;
        QString failurePrefix;
        Told told;
    } cases[] = {
        {"runtime missing", Response::text(404, "Not Found"), Response::text(200, modelArchive),
         "Download failed with HTTP 404: " + runtimeUrl, {Cause::downloadRefused, "404"}},
        {"runtime cut short", truncated, Response::text(200, modelArchive), "Download", {Cause::downloadFailed, ""}},
        {"runtime dropped", Response::dropped(), Response::text(200, modelArchive), "Download failed: ",
         {Cause::downloadFailed, ""}},
        {"model forbidden", Response::text(200, runtimeArchive), Response::text(403, "Forbidden"),
         "Download failed with HTTP 403: ", {Cause::downloadRefused, "403"}},
    };
    for (const Case& c : cases) {
        // A new service for each case also empties events. The digest is that of the whole
        // archive, yet the shortened one is expected to fail as a download and not as a checksum
        // mismatch.
        makeService(ParakeetTestArchives::sha256(runtimeArchive));
        runtimeResponse = c.runtime;
        modelResponse = c.model;

        const QString failure = install();

        EXPECT_TRUE(failure.startsWith(c.failurePrefix)) << c.name << ": " << failure.toStdString();
        EXPECT_EQ(toldBy(this->failure), c.told) << c.name;
        // Unlike the checksum and content failures above, a failed download is told to the caller
        // only by the exception.
        for (const ParakeetProgress& p : events) EXPECT_NE(p.phase, ParakeetPhase::error) << c.name;
        EXPECT_FALSE(serverInstalled()) << c.name;
        EXPECT_FALSE(service->isInstalled()) << c.name;
    }
}

TEST_F(ParakeetInstallTest, WithoutAKnownDigestNothingIsDownloaded) {
    // A null digest means there is nothing to check the archive against, and the installation
    // refuses before the first request.
    makeService(QString());

    EXPECT_TRUE(install().startsWith("No known SHA-256 digest for the runtime archive " + platform.runtimeArchive));
    EXPECT_TRUE(http.requests().isEmpty());
    EXPECT_EQ(toldBy(failure), (Told{Cause::runtimeDigestMissing, ""}));
    // The error is the sole event: not even the start of the runtime download is announced.
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.front().phase, ParakeetPhase::error);
    EXPECT_EQ(toldBy(events.front().failure), (Told{Cause::runtimeDigestMissing, ""}));
}

TEST_F(ParakeetInstallTest, AnUnsupportedSystemIsNotInstalledAndRefusesToInstall) {
    // The digest is a matching one, so the platform is the only reason left to refuse.
    makeService(ParakeetTestArchives::sha256(runtimeArchive), ParakeetPlatform::windows("ARM64"));

    EXPECT_FALSE(service->isInstalled());
    EXPECT_EQ(install(), "ParakeetService is only supported on Windows x64. Current platform: windows ARM64");
    EXPECT_EQ(toldBy(failure), (Told{Cause::platformUnsupported, ""}));
    // The platform is refused without an event, whereas a missing digest gives one error event.
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST_F(ParakeetInstallTest, ARuntimeWithoutTheServerProgramFails) {
    // Holds a library but no server program. Its own digest goes to the service below, so the
    // archive passes the checksum and fails on its content.
    const QByteArray empty = ParakeetTestArchives::tarBz2({{"pkg/lib/libonnxruntime.so", "lib"}});
    runtimeResponse = Response::text(200, empty);
    makeService(ParakeetTestArchives::sha256(empty));

    EXPECT_EQ(install(), "Runtime archive does not contain " + platform.serverProgram);
    EXPECT_EQ(toldBy(failure), (Told{Cause::serverProgramMissing, ""}));
    EXPECT_EQ(events.back().phase, ParakeetPhase::error);
    // The library that was in the archive is not put in place on its own.
    EXPECT_TRUE(QDir(root("runtime")).isEmpty());
}

}  // namespace
}  // namespace quillora::test
