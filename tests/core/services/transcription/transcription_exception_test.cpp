/*
 * Checks how a transcription error is classified, worded and turned into the payload stored for
 * it. An exception is built from a message and optional status, body bytes, code and download
 * flag; the tests then read back its code, payload, message and text form. The ElevenLabs factory
 * is fed raw response bodies with a status, so extracting the message and deriving the code are
 * tested together. Each case builds its own exception, so the tests share no state and can run in
 * any order.
 */
#include "qt_test_printers.h"
#include "core/services/transcription/transcription_exception.h"

#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// One row of the table below; name is printed on a mismatch, because every row goes through the
// same expectation.
struct CodeCase {
    const char* name;
    std::optional<int> status;
    QByteArray details;
    bool needsModelDownload;
    TranscriptionErrorCode expected;
};

TEST(TranscriptionException, DerivesTheCodeFromStatusBodyAndDownloadFlag) {
    // The rows that use this body or vary it show that unsupportedFormat needs both status 400 and
    // a detail object holding the code; the same words as plain detail text, or the same body on
    // 422, stay generic.
    const QByteArray badFormat = R"({"detail":{"status":"invalid_audio_format","code":"invalid_audio_format","message":"x"}})";
    // The first row has a 401 as well as the flag, which fixes the precedence: the download flag
    // beats the status. 499 and 500 stand on either side of the point where server errors begin.
    const CodeCase cases[] = {
        {"download wins over status", 401, {}, true, TranscriptionErrorCode::modelDownloadRequired},
        {"401", 401, {}, false, TranscriptionErrorCode::invalidApiKey},
        {"429", 429, {}, false, TranscriptionErrorCode::tooManyRequests},
        {"400 bad audio", 400, badFormat, false, TranscriptionErrorCode::unsupportedFormat},
        {"400 other code", 400, R"({"detail":{"code":"too_long"}})", false, TranscriptionErrorCode::generic},
        {"400 detail text", 400, R"({"detail":"invalid_audio_format"})", false, TranscriptionErrorCode::generic},
        {"400 not json", 400, "<html>", false, TranscriptionErrorCode::generic},
        {"400 empty", 400, {}, false, TranscriptionErrorCode::generic},
        {"bad audio body on 422", 422, badFormat, false, TranscriptionErrorCode::generic},
        {"404", 404, {}, false, TranscriptionErrorCode::generic},
        {"499", 499, {}, false, TranscriptionErrorCode::generic},
        {"500", 500, {}, false, TranscriptionErrorCode::serverError},
        {"503", 503, {}, false, TranscriptionErrorCode::serverError},
        {"no status", std::nullopt, {}, false, TranscriptionErrorCode::generic},
    };
    for (const CodeCase& c : cases) {
        TranscriptionException::Options options;
        options.statusCode = c.status;
        options.details = c.details;
        options.needsModelDownload = c.needsModelDownload;
        EXPECT_EQ(TranscriptionException("m", options).code(), c.expected) << c.name;
    }
}

// Derivation must not overwrite an explicit code: status 400 with empty details would derive
// generic, as the table above shows.
TEST(TranscriptionException, AGivenCodeIsKept) {
    TranscriptionException::Options options;
    options.statusCode = 400;
    options.code = TranscriptionErrorCode::unsupportedFormat;
    EXPECT_EQ(TranscriptionException("OpenAI API chyba 400", options).code(), TranscriptionErrorCode::unsupportedFormat);
}

// A specific code is stored as "code:" plus its name and the message is dropped, while 404 derives
// generic, so there the message is all the payload can carry.
TEST(TranscriptionException, PayloadIsTheMessageOnlyForGenericErrors) {
    TranscriptionException::Options unauthorized;
    unauthorized.statusCode = 401;
    EXPECT_EQ(TranscriptionException("Groq API chyba 401", unauthorized).errorPayload(), "code:invalidApiKey");
    TranscriptionException::Options notFound;
    notFound.statusCode = 404;
    EXPECT_EQ(TranscriptionException("Groq API chyba 404", notFound).errorPayload(), "Groq API chyba 404");
    TranscriptionException::Options download;
    download.needsModelDownload = true;
    EXPECT_EQ(TranscriptionException("Whisper chyba: x", download).errorPayload(), "code:modelDownloadRequired");
}

// The HTTP suffix depends on a status being set, and what() has to give the same text as
// toString().
TEST(TranscriptionException, TextFormNamesTheStatusWhenThereIsOne) {
    TranscriptionException::Options options;
    options.statusCode = 503;
    const TranscriptionException withStatus("OpenAI API chyba 503", options);
    EXPECT_EQ(withStatus.toString(), "TranscriptionException: OpenAI API chyba 503 (HTTP 503)");
    EXPECT_STREQ(withStatus.what(), "TranscriptionException: OpenAI API chyba 503 (HTTP 503)");
    EXPECT_EQ(TranscriptionException("Chyba pripojenia: x").toString(), "TranscriptionException: Chyba pripojenia: x");
}

// The text is taken from detail.message or from a detail that is itself text, and trimmed. Blank
// text, a number, a missing detail, an array, non-JSON and an empty body all fall back to the line
// with the status.
TEST(TranscriptionException, ElevenLabsMessageComesFromTheBodyDetail) {
    struct Case {
        QByteArray body;
        QString message;
    } cases[] = {
        {R"({"detail":{"status":"quota_exceeded","message":"  Quota exceeded.  "}})", "ElevenLabs: Quota exceeded."},
        {R"({"detail":"Model not found"})", "ElevenLabs: Model not found"},
        {R"({"detail":{"message":"   "}})", "ElevenLabs API error 402"},
        {R"({"detail":"   "})", "ElevenLabs API error 402"},
        {R"({"detail":{"message":42}})", "ElevenLabs API error 402"},
        {R"({"error":"x"})", "ElevenLabs API error 402"},
        {R"(["detail"])", "ElevenLabs API error 402"},
        {"not json", "ElevenLabs API error 402"},
        {"", "ElevenLabs API error 402"},
    };
    for (const Case& c : cases) {
        const auto e = TranscriptionException::elevenLabsApi(c.body, 402);
        EXPECT_EQ(e.message(), c.message) << c.body.constData();
        EXPECT_EQ(e.statusCode(), 402);
    }
}

TEST(TranscriptionException, ElevenLabsMessageIsSanitisedAndShortened) {
    const QString key = QStringLiteral("sk_0123456789abcdef0123456789abcdef0123");
    const auto leaked = TranscriptionException::elevenLabsApi(
        QStringLiteral(R"({"detail":{"message":"Invalid key %1"}})").arg(key).toUtf8(), 401);
    EXPECT_FALSE(leaked.message().contains(key));
    EXPECT_EQ(leaked.message(), "ElevenLabs: Invalid key [REDACTED]");
    EXPECT_EQ(leaked.code(), TranscriptionErrorCode::invalidApiKey);

    // Cutting at 500 ends exactly after the hundredth "word ", so the expected message keeps that
    // space before the dots; the suffix gives the length before the cut.
    const QString longText = QStringLiteral("word ").repeated(120).trimmed();  // 599 characters
    const auto shortened = TranscriptionException::elevenLabsApi(QStringLiteral(R"({"detail":"%1"})").arg(longText).toUtf8(), 500);
    EXPECT_EQ(shortened.message(), "ElevenLabs: " + longText.left(500) + "... (599 chars total)");
    EXPECT_EQ(shortened.code(), TranscriptionErrorCode::serverError);
}

// Unlike the table's body, this detail has no status field, so code alone is enough. The message
// is kept for display although the payload uses the code.
TEST(TranscriptionException, ElevenLabsBadAudioIsUnsupportedFormat) {
    const auto e = TranscriptionException::elevenLabsApi(
        R"({"detail":{"code":"invalid_audio_format","message":"Audio could not be decoded"}})", 400);
    EXPECT_EQ(e.code(), TranscriptionErrorCode::unsupportedFormat);
    EXPECT_EQ(e.errorPayload(), "code:unsupportedFormat");
    EXPECT_EQ(e.message(), "ElevenLabs: Audio could not be decoded");
}

}  // namespace
}  // namespace quillora::test
