#include "core/utils/secret_redactor.h"

#include <gtest/gtest.h>

using quillora::SecretRedactor;

namespace {

struct Case {
    const char* name;
    QString in;
    QString out;
};

TEST(SecretRedactor, ReplacesEachPatternAndLeavesTheRest) {
    const QString r = QStringLiteral("[REDACTED]");
    const QString k16 = QStringLiteral("abcdefghijklmnop");
    const Case cases[] = {
        {"no match", QStringLiteral("nothing secret here: sk- and gsk_ alone"),
         QStringLiteral("nothing secret here: sk- and gsk_ alone")},
        {"anthropic key as one marker", QStringLiteral("key sk-ant-api03-") + k16 + QStringLiteral(" end"),
         QStringLiteral("key ") + r + QStringLiteral(" end")},
        {"openai key", QStringLiteral("sk-proj-") + k16, r},
        {"openai key too short", QStringLiteral("sk-abcdefghijklmno"), QStringLiteral("sk-abcdefghijklmno")},
        {"groq key", QStringLiteral("x gsk_") + k16 + QStringLiteral("Z9"), QStringLiteral("x ") + r},
        {"groq key stops at underscore", QStringLiteral("gsk_") + k16 + QStringLiteral("_tail"),
         r + QStringLiteral("_tail")},
        {"bearer with the word", QStringLiteral("Authorization: Bearer abc.def-ghi_jkl"),
         QStringLiteral("Authorization: ") + r},
        {"lower-case bearer", QStringLiteral("bearer   abcdefghijkl"), r},
        {"bearer token too short", QStringLiteral("Bearer abcdefghijk"), QStringLiteral("Bearer abcdefghijk")},
        {"api_key", QStringLiteral("api_key=") + k16, r},
        {"api-key with quotes and colon", QStringLiteral("{\"api-key\": \"") + k16 + QStringLiteral("\"}"),
         QStringLiteral("{\"") + r + QStringLiteral("\"}")},
        {"apikey", QStringLiteral("apikey ") + k16, r},
        {"xi-api-key header", QStringLiteral("xi-api-key: ") + k16, r},
        {"upper case names are not matched", QStringLiteral("API_KEY=") + k16, QStringLiteral("API_KEY=") + k16},
        {"key name with short value", QStringLiteral("api_key=abc123"), QStringLiteral("api_key=abc123")},
        {"google api key", QStringLiteral("url?key=AIzaSyA1b2C3d4E5f6G7h8I9j0K_L-M1n2O3p4Q ok"),
         QStringLiteral("url?key=") + r + QStringLiteral(" ok")},
        {"empty", QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SecretRedactor::redactSecrets(c.in).toStdString(), c.out.toStdString()) << c.name;
}

}  // namespace
