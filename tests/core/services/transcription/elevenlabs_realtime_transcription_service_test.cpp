/*
 * Checks the store that hands finished live transcripts to later jobs: storeResult() files one
 * under its audio path, and claimResult() returns it and removes it.
 */
#include "qt_test_printers.h"
#include "core/services/transcription/elevenlabs_realtime_transcription_service.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// The second store replaces text, language and duration together, and the second claim finds
// nothing, so the older result does not reappear.
TEST(ElevenLabsRealtimeResults, LaterResultReplacesEarlierAndIsClaimedOnce) {
    ElevenLabsRealtimeTranscriptionService service;
    service.storeResult("/rec/a.wav", {"first", "slk", 100});
    service.storeResult("/rec/a.wav", {"second", "auto", 200});
    const auto claimed = service.claimResult("/rec/a.wav");
    ASSERT_TRUE(claimed);
    EXPECT_EQ(claimed->text, "second");
    EXPECT_EQ(claimed->language, "auto");
    EXPECT_EQ(claimed->durationMs, 200);
    EXPECT_FALSE(service.claimResult("/rec/a.wav"));
}

// Paths are treated as plain strings: case, slash direction, doubled slashes and trailing blanks
// all count. The final claim also shows that failed lookups leave the entry in place.
TEST(ElevenLabsRealtimeResults, PathsAreComparedExactly) {
    ElevenLabsRealtimeTranscriptionService service;
    EXPECT_FALSE(service.claimResult("/rec/never.wav"));
    service.storeResult("/rec/Case.wav", {"t", "auto", 1});
    for (const char* other : {"/rec/case.wav", "\\rec\\Case.wav", "/rec//Case.wav", "/rec/Case.wav "})
        EXPECT_FALSE(service.claimResult(other)) << other;
    EXPECT_TRUE(service.claimResult("/rec/Case.wav"));
}

// Claimed in the reverse order of storing, so neither order nor recency matters, only the path.
TEST(ElevenLabsRealtimeResults, ResultsOfOtherPathsStay) {
    ElevenLabsRealtimeTranscriptionService service;
    service.storeResult("/rec/a.wav", {"a", "auto", 1});
    service.storeResult("/rec/b.wav", {"b", "auto", 1});
    EXPECT_EQ(service.claimResult("/rec/b.wav")->text, "b");
    EXPECT_EQ(service.claimResult("/rec/a.wav")->text, "a");
}

}  // namespace
}  // namespace quillora::test
