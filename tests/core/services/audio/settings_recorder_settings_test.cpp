/*
 * Checks that the recorder's settings adapter passes on what the settings store holds, read
 * through awaited tasks on the fixture's store.
 */
#include "core/services/audio/settings_recorder_settings.h"

#include "core/services/settings/settings_test_fixture.h"

namespace quillora::test {
namespace {

using RecorderSettingsFromStore = SettingsTest;

TEST_F(RecorderSettingsFromStore, DefaultsOfAnEmptyStore) {
    SettingsRecorderSettings recorder(settings.get());
    // The expected provider comes from the store itself, so a changed default there does not break
    // the test.
    EXPECT_EQ(awaitTask(recorder.getTranscriptionProviderName()),
              transcriptionProviderName(awaitTask(settings->getTranscriptionProvider())));
    EXPECT_EQ(awaitTask(recorder.getDefaultLanguage()), "auto");
    EXPECT_EQ(awaitTask(recorder.getAutoTranscribe()), awaitTask(settings->getAutoTranscribe()));
}

TEST_F(RecorderSettingsFromStore, ReadsWhatWasStoredAnewEachTime) {
    SettingsRecorderSettings recorder(settings.get());
    awaitTask(settings->setTranscriptionProvider(TranscriptionProvider::elevenlabs));
    awaitTask(settings->setElevenLabsModel("scribe_v2_realtime"));
    awaitTask(settings->setDefaultLanguage("slk"));
    awaitTask(settings->setAutoTranscribe(false));
    EXPECT_EQ(awaitTask(recorder.getTranscriptionProviderName()), "elevenlabs");
    EXPECT_EQ(awaitTask(recorder.getElevenLabsModel()), "scribe_v2_realtime");
    // Stored as slk, the language comes back as the two-letter code sk.
    EXPECT_EQ(awaitTask(recorder.getDefaultLanguage()), "sk");
    EXPECT_FALSE(awaitTask(recorder.getAutoTranscribe()));

    // The same recorder object must see the change: a value cached at its first read would fail
    // here.
    awaitTask(settings->setTranscriptionProvider(TranscriptionProvider::groq));
    EXPECT_EQ(awaitTask(recorder.getTranscriptionProviderName()), "groq");
}

}  // namespace
}  // namespace quillora::test
