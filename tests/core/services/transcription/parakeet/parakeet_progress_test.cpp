// The progress events' text, the platform check and the archive addresses.
#include <gtest/gtest.h>

#include "core/services/transcription/parakeet/parakeet_endpoints.h"
#include "core/services/transcription/parakeet/parakeet_platform.h"
#include "core/services/transcription/parakeet/parakeet_progress.h"
#include "core/services/transcription/parakeet_exception.h"

namespace quillora::test {
namespace {

TEST(ParakeetProgressTest, TextNamesPhaseFractionAndDetail) {
    // The fraction is printed with two decimals, rounded: 0.4567 becomes 0.46. The last row passes
    // an empty QString as the detail and expects the text to end in "detail: ", while the rows
    // passing {} expect no detail part at all.
    struct Case {
        ParakeetProgress progress;
        QString text;
    } cases[] = {
        {{ParakeetPhase::downloadingRuntime, 0.0, {}}, "ParakeetProgress(phase: ParakeetPhase.downloadingRuntime, fraction: 0.00)"},
        {{ParakeetPhase::downloadingModel, 0.4567, {}}, "ParakeetProgress(phase: ParakeetPhase.downloadingModel, fraction: 0.46)"},
        {{ParakeetPhase::installing, 0.0, {}}, "ParakeetProgress(phase: ParakeetPhase.installing, fraction: 0.00)"},
        {{ParakeetPhase::ready, 1.0, {}}, "ParakeetProgress(phase: ParakeetPhase.ready, fraction: 1.00)"},
        {{ParakeetPhase::error, 0.0, QStringLiteral("ParakeetException: boom")},
         "ParakeetProgress(phase: ParakeetPhase.error, fraction: 0.00, detail: ParakeetException: boom)"},
        {{ParakeetPhase::error, 0.0, QString()}, "ParakeetProgress(phase: ParakeetPhase.error, fraction: 0.00, detail: )"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.progress.toString(), c.text);
}

// Turns the outcome of check() into text so that a table can hold it: empty for a platform that
// passes, otherwise the exception's toString(), which puts the type name before the message.
QString platformFailure(const ParakeetPlatform& platform) {
    try {
        platform.check();
    } catch (const ParakeetException& e) {
        return e.toString();
    }
    return {};
}

TEST(ParakeetPlatformTest, OnlyX64SystemsWithARuntimeArchivePass) {
    // The architecture is matched without regard to case on Windows (AMD64 and amd64) and repeated
    // unchanged in the message, so an empty one leaves the message ending in a space. The refusal
    // on Linux lists both supported systems, the one on Windows only its own.
    struct Case {
        ParakeetPlatform platform;
        QString failure;
    } cases[] = {
        {ParakeetPlatform::windows("AMD64"), ""},
        {ParakeetPlatform::windows("amd64"), ""},
        {ParakeetPlatform::windows("ARM64"),
         "ParakeetException: ParakeetService is only supported on Windows x64. Current platform: windows ARM64"},
        {ParakeetPlatform::windows(""),
         "ParakeetException: ParakeetService is only supported on Windows x64. Current platform: windows "},
        {ParakeetPlatform::linux("x86_64"), ""},
        {ParakeetPlatform::linux("arm64"),
         "ParakeetException: ParakeetService is only supported on Windows x64 and Linux x64. Current platform: linux arm64"},
    };
    for (const Case& c : cases) EXPECT_EQ(platformFailure(c.platform), c.failure) << c.platform.architecture.toStdString();

    // A supported architecture is not enough: without an archive name there is nothing to install.
    // Here and for a default-constructed platform only the refusal is fixed, not its wording.
    ParakeetPlatform noArchive = ParakeetPlatform::linux("x86_64");
    noArchive.runtimeArchive.clear();
    EXPECT_FALSE(platformFailure(noArchive).isEmpty());
    EXPECT_FALSE(platformFailure(ParakeetPlatform{}).isEmpty());
}

TEST(ParakeetPlatformTest, LibrariesAreChosenByTheSystemsSuffix) {
    const auto windows = ParakeetPlatform::windows("AMD64");
    const auto linux = ParakeetPlatform::linux("x86_64");
    EXPECT_EQ(windows.serverProgram, "sherpa-onnx-offline-websocket-server.exe");
    EXPECT_EQ(windows.runtimeArchive, "sherpa-onnx-v1.13.4-win-x64-shared-MD-Release.tar.bz2");
    // The suffix counts in either case on Windows, and libraries of the other system are turned
    // down.
    EXPECT_TRUE(windows.isLibrary("onnxruntime.DLL"));
    EXPECT_FALSE(windows.isLibrary("libonnxruntime.so"));
    EXPECT_TRUE(linux.isLibrary("libonnxruntime.so"));
    // Linux libraries often carry a version after .so, so looking at the end of the name alone
    // would miss them.
    EXPECT_TRUE(linux.isLibrary("libonnxruntime.so.1.17.1"));
    // The name contains "so" but no ".so", which a search without the dot would take for a
    // library.
    EXPECT_FALSE(linux.isLibrary("sonnet.txt"));
    EXPECT_FALSE(linux.isLibrary("x.dll"));
}

TEST(ParakeetEndpointsTest, AddressesAreBuiltFromTheSettingsRows) {
    // No rows at all give the default host and owner.
    const ParakeetEndpoints defaults = ParakeetEndpoints::fromSettings({});
    EXPECT_EQ(defaults.archiveUrl("asr-models", "m.tar.bz2").toString(),
              "https://github.com/k2-fsa/sherpa-onnx/releases/download/asr-models/m.tar.bz2");
    // There is no default digest. An installation with an empty digest is refused, so it has to
    // come from the settings.
    EXPECT_TRUE(defaults.runtimeSha256.isEmpty());

    // 64 hexadecimal digits are the length of a SHA-256 digest. They are given in capitals to show
    // that the digest is stored in lower case.
    const QString digest = QString(64, 'A');
    // The spaces around the host and its final slash are dropped; otherwise the joined address
    // would have two slashes before the owner. A dot inside the owner is allowed, while the owner
    // ".." is rejected below.
    const ParakeetEndpoints set = ParakeetEndpoints::fromSettings({{ParakeetEndpoints::downloadHostKey, " http://127.0.0.1:81/ "},
                                                                   {ParakeetEndpoints::releaseOwnerKey, "mirror.team"},
                                                                   {ParakeetEndpoints::runtimeSha256Key, digest}});
    EXPECT_EQ(set.archiveUrl("v1.13.4", "r.tar.bz2").toString(),
              "http://127.0.0.1:81/mirror.team/sherpa-onnx/releases/download/v1.13.4/r.tar.bz2");
    EXPECT_EQ(set.runtimeSha256, digest.toLower());

    // Rows that would change the address's path or scheme, or are no digest, keep the defaults.
    for (const QString& owner : {QStringLiteral("../evil"), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("a b")}) {
        EXPECT_EQ(ParakeetEndpoints::fromSettings({{ParakeetEndpoints::releaseOwnerKey, owner}}).releaseOwner, "k2-fsa")
            << owner.toStdString();
    }
    // Only the scheme is wrong for a download here, and the whole host row is ignored.
    EXPECT_EQ(ParakeetEndpoints::fromSettings({{ParakeetEndpoints::downloadHostKey, "file:///etc"}}).downloadHost.toString(),
              "https://github.com");
    // Three hexadecimal digits are no SHA-256 digest, so the row counts as not given.
    EXPECT_TRUE(ParakeetEndpoints::fromSettings({{ParakeetEndpoints::runtimeSha256Key, "abc"}}).runtimeSha256.isEmpty());
}

}  // namespace
}  // namespace quillora::test
