/*
 * Checks how the payload of a failed transcription becomes the text a person sees. A payload that
 * is exactly a known "code:" string is replaced by a message from the catalogue passed in, and
 * other text comes back untouched. The catalogue is an argument, so no active language has to be
 * set up first.
 */
#include "l10n/l10n_delegate.h"
#include "l10n/localize_transcription_error.h"

#include "l10n_fixtures.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

TEST(LocalizeTranscriptionErrorTest, EveryCodeHasItsMessage) {
    const L10n en = lookupL10n("en");
    const std::pair<const char*, QString> cases[] = {
        {"code:invalidApiKey", en.invalidApiKey()},
        {"code:tooManyRequests", en.tooManyRequests()},
        {"code:unsupportedFormat", en.unsupportedAudioFormat()},
        {"code:serverError", en.serverError()},
        {"code:modelDownloadRequired", en.whisperModelNotDownloaded()},
    };
    // Code and member names can differ, as with unsupportedFormat and unsupportedAudioFormat, so
    // the table spells out each pair.
    for (const auto& [payload, expected] : cases) EXPECT_EQ(localizeTranscriptionError(en, QString(payload)), expected);
    EXPECT_EQ(localizeTranscriptionError(en, QString("code:invalidApiKey")), "Invalid API key. Check settings.");
}

TEST(LocalizeTranscriptionErrorTest, OtherPayloadsAreShownUnchanged) {
    const L10n en = lookupL10n("en");
    // Wrong case or a single space before or after is enough to miss: the match is exact, without
    // trimming.
    const char* unchanged[] = {"Connection reset", "code:networkError", "code:", "CODE:invalidApiKey",
                               " code:serverError", "code:serverError "};
    for (const char* payload : unchanged) EXPECT_EQ(localizeTranscriptionError(en, QString(payload)), payload);
    EXPECT_EQ(localizeTranscriptionError(en, std::nullopt), "");
}

TEST(LocalizeTranscriptionErrorTest, UsesTheLanguagePassedIn) {
    const L10n sk = lookupL10n("sk");
    EXPECT_EQ(localizeTranscriptionError(sk, QString("code:serverError")), QString::fromUtf8("Chyba servera. Skús to neskôr."));
    EXPECT_EQ(localizeTranscriptionError(sk, QString("Spojenie zlyhalo")), QString::fromUtf8("Spojenie zlyhalo"));
}

}  // namespace
}  // namespace quillora::test
