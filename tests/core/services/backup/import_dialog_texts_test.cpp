/*
 * Checks how an address typed for a backup becomes the text of its field and a url or a refusal,
 * and how an import target gets its avatar and its line about notes. The functions under test are
 * called on their types, with no dialog or network behind them.
 */
#include <gtest/gtest.h>

#include "core/services/backup/backup_url_input.h"
#include "core/services/backup/import_target_summary.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {
namespace {

TEST(BackupUrlInput, AcceptsHttpAddressesAndPrefixesBareHosts) {
    const struct {
        const char* typed;
        const char* field;
        const char* url;  // nullptr: refused
    } cases[] = {
        {"https://example.com/backup.db", "https://example.com/backup.db", "https://example.com/backup.db"},
        // Plain http would let anyone on the way read or swap the backup; this machine is spared.
        {"  http://example.com/a.db ", "http://example.com/a.db", nullptr},
        {"HTTP://192.168.1.5/a.db", "HTTP://192.168.1.5/a.db", nullptr},
        {"http://127.0.0.1:8080/a.db", "http://127.0.0.1:8080/a.db", "http://127.0.0.1:8080/a.db"},
        {"http://localhost/a.db", "http://localhost/a.db", "http://localhost/a.db"},
        {"http://[::1]/a.db", "http://[::1]/a.db", "http://[::1]/a.db"},
        {"example.com/backup.db", "https://example.com/backup.db", "https://example.com/backup.db"},
        {"ftp://example.com/backup.db", "ftp://example.com/backup.db", nullptr},
        {"localhost/backup", "localhost/backup", nullptr},
        {"", "", nullptr},
        {"https://", "https://", nullptr},
        {"file:///etc/passwd", "file:///etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        const BackupUrlInput input = BackupUrlInput::parse(c.typed);
        EXPECT_EQ(input.fieldText, c.field) << c.typed;
        if (c.url) {
            // ASSERT rather than EXPECT, since the next line dereferences url; a failure here ends
            // the test, so later rows do not run.
            ASSERT_TRUE(input.url) << c.typed;
            EXPECT_EQ(input.url->toString(), c.url);
        } else {
            EXPECT_FALSE(input.url) << c.typed;
        }
    }
}

// The first character is upper-cased, beyond ASCII too, and an emoji is kept whole. A name of a
// single letter gets the folder, like an empty one.
TEST(ImportTargetSummary, AvatarAndNotesLine) {
    EXPECT_EQ(ImportTargetSummary::avatar("ideas"), "I");
    EXPECT_EQ(ImportTargetSummary::avatar("čas"), "Č");
    EXPECT_EQ(ImportTargetSummary::avatar("Q"), "📁");
    EXPECT_EQ(ImportTargetSummary::avatar(""), "📁");
    EXPECT_EQ(ImportTargetSummary::avatar("🚀 launch"), "🚀");

    const L10n en = lookupL10n("en");
    // The first line below relies on includesAudio being false by default.
    ProjectExportMetadata archive;
    archive.notesCount = 12;
    EXPECT_EQ(ImportTargetSummary::notesLine(archive, en), "12 notes");
    archive.includesAudio = true;
    EXPECT_EQ(ImportTargetSummary::notesLine(archive, en), "12 notes + audio");
}

}  // namespace
}  // namespace quillora::test
