// A failed request is worded by its kind in the language of the screen that shows it;
// the response keeps the service's own wording for logs and for callers that compare it.
#include <gtest/gtest.h>

#include "core/services/llm/chat_response.h"
#include "core/services/llm/llm_response.h"
#include "l10n/l10n_delegate.h"

namespace quillora::test {
namespace {

TEST(LlmFailureText, ChosenByTheKindNeverByTheWords) {
    const L10n en = lookupL10n("en"), de = lookupL10n("de"), zh = lookupL10n("zh"), sk = lookupL10n("sk");
    const struct {
        LLMErrorType type;
        QString english;
    } cases[] = {
        {LLMErrorType::timeout, "The request took too long. Try again."},
        {LLMErrorType::unauthorized, "Invalid API key. Check the settings."},
        {LLMErrorType::rateLimited, "Too many requests. Wait a moment and try again."},
        {LLMErrorType::serverError, "Server error. Try again later."},
        {LLMErrorType::networkError, "Network error. Check your connection."},
        {LLMErrorType::clientError, "Request error: bad field"},
        {LLMErrorType::unknown, "Unexpected error: bad field"},
    };
    for (const auto& c : cases) {
        const LLMException cause(c.type, "bad field");
        const LLMResponse response = LLMResponse::failure(cause);
        EXPECT_EQ(response.errorText(en), c.english) << llmErrorTypeText(c.type).toStdString();
        EXPECT_EQ(response.errorText(de), cause.userMessage(de));
        EXPECT_NE(response.errorText(de), c.english);
        EXPECT_NE(response.errorText(zh), c.english);
        // The stored wording stays the service's own.
        EXPECT_EQ(response.errorMessage(), cause.userMessage(sk));
        EXPECT_FALSE(response.success());
    }
    EXPECT_EQ(LLMResponse::failure(LLMException(LLMErrorType::networkError, "")).errorText(sk),
              QString::fromUtf8("Chyba siete. Skontrolujte pripojenie."));
    // The model's detail is kept inside the worded text.
    EXPECT_TRUE(LLMException(LLMErrorType::modelUnavailable, "model_not_found").userMessage(de).endsWith("model_not_found"));
}

TEST(LlmFailureText, AFailureWithoutACauseIsShownAsItIs) {
    const LLMResponse plain = LLMResponse::failure(QStringLiteral("Summary incomplete: chunk 2 of 3 failed"));
    EXPECT_EQ(plain.errorText(lookupL10n("de")), "Summary incomplete: chunk 2 of 3 failed");
    EXPECT_EQ(LLMResponse::ok("text").errorText(lookupL10n("de")), "");
    const ChatResponse chat = ChatResponse::failure(LLMException(LLMErrorType::rateLimited, "slow down"));
    ASSERT_TRUE(chat.cause);
    EXPECT_EQ(chat.cause->userMessage(lookupL10n("en")), "Too many requests. Wait a moment and try again.");
    EXPECT_FALSE(ChatResponse::failure(QStringLiteral("x")).cause);
}

}  // namespace
}  // namespace quillora::test
