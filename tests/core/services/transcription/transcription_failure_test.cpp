#include "qt_test_printers.h"
#include "core/services/transcription/transcription_exception.h"
#include "core/services/transcription/transcription_failure.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

using Cause = TranscriptionFailure::Cause;

// The payload is stored with a failed job and read back when a screen shows it, possibly by a
// later run: every cause and its arguments must come back as they went in, whatever they hold.
TEST(TranscriptionFailure, PayloadReadsBackAsItWasWritten) {
    const TranscriptionFailure failures[] = {
        {Cause::audioFileMissing, {"/home/a/Nahrávky/x \"1\".m4a"}},
        {Cause::recordingEmpty, {}},
        {Cause::apiKeyMissing, {"Groq"}},
        {Cause::providerError, {"OpenAI", "404"}},
        {Cause::connectionFailed, {"line one\nline two: 50% [REDACTED]"}},
        {Cause::engineUnavailable, {"Parakeet"}},
        {Cause::engineFailed, {"Whisper", "failed, \\ to process"}},
        {Cause::whisperModelNotChosen, {}},
        {Cause::whisperModelNotFound, {"no folder"}},
        {Cause::whisperOutOfMemory, {}},
        {Cause::audioFormatUnreadable, {}},
        {Cause::parakeetFailed, {"modelFileMissing", "tokens.txt"}},
        {Cause::parakeetFailed, {"noFreePort", ""}},
    };
    for (const TranscriptionFailure& failure : failures) {
        const QString payload = failure.payload();
        ASSERT_TRUE(payload.startsWith("failure:")) << payload.toStdString();
        const std::optional<TranscriptionFailure> read = TranscriptionFailure::fromPayload(payload);
        ASSERT_TRUE(read) << payload.toStdString();
        EXPECT_EQ(read->cause, failure.cause) << payload.toStdString();
        EXPECT_EQ(read->arguments, failure.arguments) << payload.toStdString();
    }
    EXPECT_EQ(TranscriptionFailure{}.payload(), "");
}

TEST(TranscriptionFailure, OtherTextsAreNoFailure) {
    const char* texts[] = {
        "",
        "ElevenLabs: Quota exceeded.",
        "code:invalidApiKey",
        "failure:",
        "failure:not json",
        "failure:[]",
        "failure:{\"cause\":\"recordingEmpty\"}",
        "failure:[\"noSuchCause\"]",
        "failure:[\"described\"]",
        "failure:[\"apiKeyMissing\"]",                  // an argument short
        "failure:[\"recordingEmpty\",\"extra\"]",       // one too many
        "failure:[\"providerError\",\"OpenAI\",404]",   // a number where text belongs
        "failure:[\"parakeetFailed\",\"noFreePort\"]",   // the cause's argument left out
        " failure:[\"recordingEmpty\"]",
    };
    for (const char* text : texts) EXPECT_FALSE(TranscriptionFailure::fromPayload(QString::fromUtf8(text))) << text;
}

TEST(TranscriptionFailure, AnExceptionStoresItsCauseUnlessItHasACode) {
    const TranscriptionException missing = TranscriptionException::audioFileMissing("/tmp/x.m4a");
    EXPECT_EQ(missing.code(), TranscriptionErrorCode::generic);
    EXPECT_EQ(missing.message(), "Audio file does not exist: /tmp/x.m4a");
    const auto read = TranscriptionFailure::fromPayload(missing.errorPayload());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->cause, Cause::audioFileMissing);
    EXPECT_EQ(read->arguments, QStringList{"/tmp/x.m4a"});

    // A provider's refusal with a status that tells the user what to do is stored by its code.
    TranscriptionException::Options unauthorized;
    unauthorized.statusCode = 401;
    EXPECT_EQ(TranscriptionException::providerError("Groq", unauthorized).errorPayload(), "code:invalidApiKey");
    TranscriptionException::Options notFound;
    notFound.statusCode = 404;
    const TranscriptionException refused = TranscriptionException::providerError("Groq", notFound);
    EXPECT_EQ(refused.message(), "Groq API error 404");
    EXPECT_EQ(refused.statusCode(), 404);
    EXPECT_EQ(refused.errorPayload(), TranscriptionFailure({Cause::providerError, {"Groq", "404"}}).payload());

    // ElevenLabs' own words stand as they are; without them the status is the cause.
    EXPECT_EQ(TranscriptionException::elevenLabsApi(R"({"detail":"Model not found"})", 404).errorPayload(),
              "ElevenLabs: Model not found");
    const auto bare = TranscriptionFailure::fromPayload(TranscriptionException::elevenLabsApi("", 404).errorPayload());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->arguments, (QStringList{"ElevenLabs", "404"}));
}

}  // namespace
}  // namespace quillora::test
