// The exact texts of the rewrite, synthesis and translation prompts.
#include <gtest/gtest.h>

#include "core/services/llm/llm_prompts.h"
#include "qt_print.h"

using namespace quillora;

namespace {

// The expected prompts are put together from these local parts and not from LLMPrompts, so any
// change of wording there fails a test. This part ends right where the name of the style follows.
const QString kRewriteHead = QStringLiteral(
    "You are a skilled writer. Rewrite the following text in the specified writing style.\n\nWRITING STYLE: ");
// Starts with its own line feed. After "Formal letter" and its line feed that gives one blank
// line; after the language line, which ends in two line feeds, it gives two.
const QString kRewriteRules = QStringLiteral(
    "\nRULES:\n- Respond ONLY with the rewritten text. No additional commentary, no meta-text.\n"
    "- Preserve ALL factual information, names, dates, and key details from the original.\n"
    "- Only change the style, tone, and language. Do NOT invent new facts.\n"
    "- If the style reference includes sample texts, match their tone, vocabulary, and sentence structure.\n");
const QString kSameLanguage = QStringLiteral("- Write the output in the SAME language as the original text.");

// Takes the place of kSameLanguage as the last rule once a language is given. The name is inserted
// as it stands, including the longer phrase used for an unknown code.
QString critical(const QString& name) {
    return QStringLiteral("- CRITICAL: The ENTIRE output MUST be written in ") + name +
           QStringLiteral(". This is non-negotiable, even if the style is associated with another language.");
}

TEST(RewritePrompt, ExactTextsByContextAndLanguage) {
    struct Case {
        const char* name;
        std::optional<QString> context;
        std::optional<QString> language;
        QString expected;
    };
    // Opens with two line feeds because the last rule, in either form, ends without one.
    const QString tail = QStringLiteral("\n\nOriginal text:\nthe note");
    // An empty context is treated like none, but an empty language code is not treated like a
    // missing one: it still brings the mandatory line, with the same phrase as an unknown code.
    // The upper-case three-letter "SLK" gives Slovak, so codes need not be two lower-case letters.
    const QList<Case> cases{
        {"no context, no language", std::nullopt, std::nullopt,
         kRewriteHead + "Formal letter\n" + kRewriteRules + kSameLanguage + tail},
        {"empty context, German", QString(""), QString("de"),
         kRewriteHead + "Formal letter\n" + "MANDATORY OUTPUT LANGUAGE: German\n\n" + kRewriteRules + critical("German") +
             tail},
        {"context and a three-letter code", QString("Dear Sir,\nsample"), QString("SLK"),
         kRewriteHead + "Formal letter\n" +
             "\nSTYLE REFERENCE (sample texts or description of the writing style to emulate):\nDear Sir,\nsample\n\n" +
             "MANDATORY OUTPUT LANGUAGE: Slovak\n\n" + kRewriteRules + critical("Slovak") + tail},
        {"unknown code", std::nullopt, QString("xx"),
         kRewriteHead + "Formal letter\n" + "MANDATORY OUTPUT LANGUAGE: the same language as the transcript\n\n" +
             kRewriteRules + critical("the same language as the transcript") + tail},
        {"empty code is still a language", std::nullopt, QString(""),
         kRewriteHead + "Formal letter\n" + "MANDATORY OUTPUT LANGUAGE: the same language as the transcript\n\n" +
             kRewriteRules + critical("the same language as the transcript") + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LLMPrompts::rewrite("the note", "Formal letter", c.context, c.language), c.expected);
    }
}

TEST(SynthesisPrompt, NotesNumberedAndTasksAfterTwoMoreLineFeeds) {
    const QString withoutTasks = LLMPrompts::synthesis({"first idea", "second idea"}, {});
    EXPECT_TRUE(withoutTasks.startsWith(
        "You are an assistant helping to synthesize a collection of voice notes belonging to one project.\n\n"
        "The notes are:\n- informal\n"));
    EXPECT_TRUE(withoutTasks.contains("5. SUGGESTED NEXT STEPS\nBased only on the notes, suggest possible next actions "
                                      "or directions.\nDo NOT turn them into tasks unless they are clearly implied.\n\n"));
    // Notes are numbered from 1. Each ends with a line feed, and one more before the next heading
    // makes a blank line between notes.
    EXPECT_TRUE(withoutTasks.endsWith("- Keep the synthesis compact and readable.\n- Prefer clarity over completeness.\n\n"
                                      "--- Note 1 ---\nfirst idea\n\n--- Note 2 ---\nsecond idea\n"));

    // The note's own line feed and the two added before the tasks make three in a row, so two
    // blank lines precede the heading. The last task ends without a line feed.
    const QString withTasks = LLMPrompts::synthesis({"only idea"}, {"Call Anna", "Buy paint"});
    EXPECT_TRUE(withTasks.endsWith(QString::fromUtf8(
        "--- Note 1 ---\nonly idea\n\n\n--- Confirmed Tasks ---\n• Call Anna\n• Buy paint")));
    // Everything before the first note must be the same with and without tasks, so tasks only add
    // text at the end.
    EXPECT_EQ(withTasks.left(withTasks.indexOf("--- Note 1")), withoutTasks.left(withoutTasks.indexOf("--- Note 1")));
}

TEST(TranslationPrompt, ExactTextsWithAndWithoutSource) {
    // The leading full stop closes the sentence that names the target language, and the open end
    // takes that name a second time, so each row below writes it twice.
    const QString rules = QStringLiteral(
        ".\n\nRULES:\n- Respond ONLY with the translation. No quotes, no commentary, no explanations, no source text.\n"
        "- Preserve the meaning, tone, and register of the original.\n- Do NOT add or omit information.\n"
        "- If the text is already in ");
    struct Case {
        const char* name;
        std::optional<QString> source;
        QString target;
        QString expected;
    };
    // Without a source the "from" part is left out altogether. An unknown target such as "tlh"
    // gets the fallback phrase in both places, and the blanks around the text are kept.
    const QList<Case> cases{
        {"no source", std::nullopt, "de",
         "Translate the following text into German" + rules + "German, return it unchanged.\n\nText:\n  Ahoj  "},
        {"Slovak into English", QString("sk"), "en",
         "Translate the following text from Slovak into English" + rules +
             "English, return it unchanged.\n\nText:\n  Ahoj  "},
        {"unknown target", QString("cs"), "tlh",
         "Translate the following text from Czech into the same language as the transcript" + rules +
             "the same language as the transcript, return it unchanged.\n\nText:\n  Ahoj  "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LLMPrompts::translation("  Ahoj  ", c.source, c.target), c.expected);
    }
}

}  // namespace
