/*
 * Checks that the default application support and documents folders start with the test
 * environment's home, and that an override replaces each path exactly.
 */
#include "core/storage/platform_directories.h"

#include <gtest/gtest.h>

#include "support/test_environment.h"

using quillora::PlatformDirectories;

TEST(PlatformDirectories, LieBelowTheUsersHomeAndFollowOverrides) {
    const QString home = quillora::test::TestEnvironment::home();
    EXPECT_TRUE(PlatformDirectories::applicationSupport().startsWith(home));
    EXPECT_TRUE(PlatformDirectories::applicationSupport().endsWith(QStringLiteral("/com.quillora.app")));
    EXPECT_TRUE(PlatformDirectories::documents().startsWith(home));

    PlatformDirectories::overrideApplicationSupport(QStringLiteral("/tmp/x-support"));
    PlatformDirectories::overrideDocuments(QStringLiteral("/tmp/x-docs"));
    EXPECT_EQ(PlatformDirectories::applicationSupport(), QStringLiteral("/tmp/x-support"));
    EXPECT_EQ(PlatformDirectories::documents(), QStringLiteral("/tmp/x-docs"));
    // The overrides are static and outlast this test, so both come off at the end; otherwise later
    // tests in the process would get the /tmp paths.
    PlatformDirectories::overrideApplicationSupport({});
    PlatformDirectories::overrideDocuments({});
    EXPECT_TRUE(PlatformDirectories::applicationSupport().startsWith(home));
}
