/*
 * Checks the text helpers in LLMPrompts as plain functions, with no service, network or fixture.
 * Prompts are matched down to their newlines, so a change of spacing in a template shows up here.
 * The splitting rules matter beyond the text, because the number of chunks sets how many requests
 * a long summary costs.
 */
#include <gtest/gtest.h>
#include "qt_print.h"

#include "core/services/llm/llm_prompts.h"

using namespace quillora;

namespace {

// Codes are trimmed and matched without regard to case, in two-letter and three-letter form. An
// unknown or empty code gives a phrase instead of a name, worded to read on after "in" in the
// prompt.
TEST(LLMPrompts, LanguageNames) {
    EXPECT_EQ(LLMPrompts::languageName("sk"), "Slovak");
    EXPECT_EQ(LLMPrompts::languageName(" DUT "), "Dutch");
    EXPECT_EQ(LLMPrompts::languageName("rum"), "Romanian");
    EXPECT_EQ(LLMPrompts::languageName("xx"), "the same language as the transcript");
    EXPECT_EQ(LLMPrompts::languageName(""), "the same language as the transcript");
    EXPECT_TRUE(LLMPrompts::summarization("t", "tlh", std::nullopt).contains("in the same language as the transcript."));
}

TEST(LLMPrompts, ChunkBoundaries) {
    EXPECT_EQ(LLMPrompts::splitIntoChunks(QString(8000, 'a')).size(), 1);

    const QStringList noBlank = LLMPrompts::splitIntoChunks(QString(8001, 'a'));
    ASSERT_EQ(noBlank.size(), 2);
    EXPECT_EQ(noBlank[0].size(), 8000);
    EXPECT_EQ(noBlank[1].size(), 1);

    // The only sentence end lies before the half of the window: cut at the last blank.
    QString early = QString(3988, 'a') + ". " + QString(2000, 'b') + " " + QString(3000, 'c');
    // The full stop at index 3988 lies below 4000, half of the 8000 window, so the cut falls at
    // the blank at index 5990. That blank belongs to neither chunk.
    const QStringList byBlank = LLMPrompts::splitIntoChunks(early);
    ASSERT_EQ(byBlank.size(), 2);
    EXPECT_EQ(byBlank[0], QString(3988, 'a') + ". " + QString(2000, 'b'));
    EXPECT_EQ(byBlank[1], QString(3000, 'c'));

    // A sentence end past the half wins over later blanks.
    QString late = QString(5000, 'a') + "! " + QString(1000, 'b') + " " + QString(3000, 'c');
    // The "!" at index 5000 is past 4000, so the cut comes right after it and the blank at index
    // 6002 is passed over.
    const QStringList bySentence = LLMPrompts::splitIntoChunks(late);
    ASSERT_EQ(bySentence.size(), 2);
    EXPECT_EQ(bySentence[0], QString(5000, 'a') + "!");
    EXPECT_EQ(bySentence[1].size(), 1000 + 1 + 3000);
}

TEST(LLMPrompts, TitleInputAndFallbackTitle) {
    EXPECT_EQ(LLMPrompts::truncateText(QString(3000, 'x')), QString(2000, 'x'));
    EXPECT_EQ(LLMPrompts::truncateText(QString(1990, 'x') + " " + QString(100, 'y')), QString(1990, 'x'));

    EXPECT_EQ(LLMPrompts::extractFirstWords("   Short   note  "), "Short note");
    const QString words = "  Buy   milk and bread on the way home after the long meeting today please";
    // The first eleven words take 49 characters and the next would pass 50. The dots come on top
    // of that limit, so a title can reach 53.
    const QString title = LLMPrompts::extractFirstWords(words);
    EXPECT_EQ(title, "Buy milk and bread on the way home after the long...");
    EXPECT_EQ(LLMPrompts::extractFirstWords(QString(60, 'z')), QString(50, 'z') + "...");
    EXPECT_EQ(LLMPrompts::extractFirstWords(QString(50, 'z')), QString(50, 'z'));
}

// A candidate without description or context gets no empty lines for them. A context of 501
// characters is cut to 500 plus dots.
TEST(LLMPrompts, ProjectCandidatesAreRenderedWithOptionalLines) {
    const QString context(501, 'c');
    const QString prompt = LLMPrompts::projectSuggestion(
        "the note", {ProjectSuggestionCandidate{"p1", "Garden", QString(), std::nullopt},
                     ProjectSuggestionCandidate{"p2", "House", QString("Renovation"), context}});
    EXPECT_TRUE(prompt.contains("AVAILABLE PROJECTS:\n- ID: p1\n  Name: Garden\n\n- ID: p2\n  Name: House\n"
                                "  Description: Renovation\n  Context: " +
                                QString(500, 'c') + "...\n\nTRANSCRIPT:\nthe note\n\nRULES:"));
}

TEST(LLMPrompts, TaskPromptNamesTodayAndTheWeekday) {
    // The date is passed in, so the expected weekday does not depend on the day of the run.
    const QString prompt = LLMPrompts::task("call mom", QDate(2025, 3, 5));
    EXPECT_TRUE(prompt.contains("TODAY'S DATE: 2025-03-05 (Wednesday)\n")) << prompt.left(200).toStdString();
    EXPECT_TRUE(prompt.endsWith("Voice note transcript:\ncall mom"));
}

TEST(LLMPrompts, TagsPromptMentionsExistingTagsAndContextOnlyWhenGiven) {
    const QString bare = LLMPrompts::tags("t", "en", {}, std::nullopt);
    EXPECT_FALSE(bare.contains("Existing tags"));
    EXPECT_FALSE(bare.contains("PROJECT CONTEXT"));
    const QString full = LLMPrompts::tags("t", "en", {"work", "home"}, QString("ctx"));
    EXPECT_TRUE(full.contains("(prefer reusing these if relevant): work, home\nPROJECT CONTEXT"));
    EXPECT_TRUE(full.contains("tags):\nctx\n\n\nRULES:"));
}

}  // namespace
