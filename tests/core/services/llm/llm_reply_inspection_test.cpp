#include <gtest/gtest.h>
#include "qt_print.h"

#include <QJsonArray>
#include <QJsonObject>

#include "core/services/llm/llm_model_discovery.h"
#include "core/services/llm/llm_reply_inspection.h"

using namespace quillora;

namespace {

TEST(LooksLikeModelRejection, ByStatusAndWording) {
    struct Case {
        int status;
        const char* body;
        bool rejection;
    };
    const Case cases[] = {
        {404, R"({"error":{"message":"The model `gpt-9` is not found"}})", true},
        {400, R"({"error":{"message":"The model `llama3-70b` has been decommissioned","code":"model_decommissioned"}})", true},
        {403, R"({"error":{"message":"Project does not have access to model gpt-4o"}})", true},
        {404, R"({"error":{"message":"model xyz: not found"}})", true},
        {400, R"({"error":{"message":"model xyz: not found"}})", false},  // "not found" alone counts only for 404
        {404, R"({"error":{"message":"Resource not found"}})", false},     // no word "model"
        {500, R"({"error":{"message":"model_not_found"}})", false},        // status cannot be a rejection
        {401, R"({"error":{"message":"model_not_found"}})", false},
        {400, R"({"error":{"message":"max_tokens is too large for this model"}})", false},
        {400, "models/gemini-1.0 is NOT SUPPORTED FOR GENERATECONTENT", true},
    };
    for (const Case& c : cases) EXPECT_EQ(looksLikeModelRejection(c.status, c.body), c.rejection) << c.status << " " << c.body;
}

TEST(ParseMaxOutputTokensLimit, EachPatternAndTheMisses) {
    struct Case {
        const char* body;
        std::optional<int> limit;
    };
    const Case cases[] = {
        {"max_tokens: must be less than or equal to `8192`, got 32768 tokens", 8192},
        {"This model supports at most 4096 completion tokens", 4096},
        {"max_tokens: 32768 > 16384, which is the maximum allowed number of output tokens", 16384},
        {"The maximum output tokens for this model is 65536", 65536},
        {"max_tokens is limited to 0 tokens", std::nullopt},
        {"less than or equal to 8192", std::nullopt},  // no word "token"
        {"invalid token count", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseMaxOutputTokensLimit(c.body), c.limit) << c.body;
}

// An error body of a few megabytes, shaped so that a pattern with two runs of blanks side
// by side would try every way to split them (minutes here, far past the test run's time
// limit): it is read in one pass, with the same result as a short one.
TEST(ReplyReadingOfLongAnswers, ManyBlanksAroundTheTokenWordAreReadInOnePass) {
    const QString blanks(2'000'000, QLatin1Char(' '));
    EXPECT_EQ(parseMaxOutputTokensLimit("at most 4096" + blanks + "output" + blanks + "tokens"), 4096);
    EXPECT_EQ(parseMaxOutputTokensLimit("at most 4096" + blanks + "tokens"), 4096);
    EXPECT_EQ(parseMaxOutputTokensLimit("at most 4096" + blanks + "x tokens"), std::nullopt);
}

// A number a model list gives that an int cannot hold is no context window, not a wrapped one.
TEST(ReplyReadingOfLongAnswers, AContextWindowOutOfRangeIsNone) {
    const auto window = [](double tokens) {
        const QJsonObject model{{"id", "llama-3.3-70b"}, {"context_window", tokens}};
        return LLMModelDiscovery::parseGroqModels(QJsonObject{{"data", QJsonArray{model}}}).value(0).contextWindow;
    };
    EXPECT_EQ(window(131072), 131072);
    EXPECT_EQ(window(1e12), std::nullopt);
    EXPECT_EQ(window(-5), std::nullopt);
    EXPECT_EQ(window(1.5), std::nullopt);
}

}  // namespace
