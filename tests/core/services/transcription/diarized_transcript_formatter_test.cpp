/*
 * Checks how a provider's word list becomes a transcript with numbered speaker blocks, and which
 * label word heads those blocks. JSON literals are parsed by words() and passed to the static
 * format(), whose label is a plain argument; speakerLabel() chooses that word separately from the
 * interface language.
 */
#include "qt_test_printers.h"
#include "core/services/transcription/diarized_transcript_formatter.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace quillora::test {
namespace {

// Qt yields an empty array for text it cannot parse, so a typo in a literal looks like a list
// without words.
QJsonArray words(const char* json) { return QJsonDocument::fromJson(json).array(); }

// Numbers follow the first appearance of an id and are kept when the speaker returns, so A, B, A
// gives 1, 2, 1. A missing id and the literal id "unknown" are one speaker, which is why "Two" and
// "Three" share a block. Entries without visible text use up no number: A and B are skipped and C
// becomes speaker 1.
TEST(DiarizedTranscriptFormatter, FormatsSpeakerBlocks) {
    struct Case {
        const char* name;
        const char* words;
        const char* expected;
    } cases[] = {
        {"speakers A, B, A give blocks 1, 2, 1",
         R"([{"text":"Hi","type":"word","speaker_id":"A"},{"text":" ","type":"spacing","speaker_id":"A"},
             {"text":"there","type":"word","speaker_id":"A"},{"text":"Hello","type":"word","speaker_id":"B"},
             {"text":"Back","type":"word","speaker_id":"A"}])",
         "[Speaker 1]\nHi there\n\n[Speaker 2]\nHello\n\n[Speaker 1]\nBack"},
        {"spacing before the first word is dropped",
         R"([{"text":"  ","type":"spacing"},{"text":" Start","speaker_id":"x"}])", "[Speaker 1]\nStart"},
        {"words without speaker id are the speaker unknown",
         R"([{"text":"One","speaker_id":"A"},{"text":"Two"},{"text":"Three","speaker_id":"unknown"}])",
         "[Speaker 1]\nOne\n\n[Speaker 2]\nTwo Three"},
        {"punctuation joins without a blank",
         R"j([{"text":"Yes","speaker_id":"A"},{"text":",","speaker_id":"A"},{"text":"no","speaker_id":"A"},
             {"text":"!","speaker_id":"A"},{"text":")","speaker_id":"A"}])j",
         "[Speaker 1]\nYes, no!)"},
        {"a spacing ending in a blank gets no second blank",
         R"([{"text":"a","speaker_id":"A"},{"text":" ","type":"spacing","speaker_id":"A"},{"text":"b","speaker_id":"A"}])",
         "[Speaker 1]\na b"},
        {"a word with its own leading blank keeps it",
         R"([{"text":"a","speaker_id":"A"},{"text":" b","speaker_id":"A"}])", "[Speaker 1]\na b"},
        {"blank words and audio events without text are skipped",
         R"([{"text":"   ","speaker_id":"A"},{"text":"","type":"audio_event","speaker_id":"B"},{"text":"x","speaker_id":"C"}])",
         "[Speaker 1]\nx"},
        {"no words at all", "[]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiarizedTranscriptFormatter::format(words(c.words), "Speaker"), QString::fromUtf8(c.expected)) << c.name;
}

// A language without its own label, such as "ko" here, gets the same English word as no language
// at all.
TEST(DiarizedTranscriptFormatter, LabelFollowsTheInterfaceLanguage) {
    EXPECT_EQ(DiarizedTranscriptFormatter::speakerLabel(QStringLiteral("sk")), "Rečník");
    EXPECT_EQ(DiarizedTranscriptFormatter::speakerLabel(QStringLiteral("uk")), "Мовець");
    EXPECT_EQ(DiarizedTranscriptFormatter::speakerLabel(QStringLiteral("ja")), "話者");
    EXPECT_EQ(DiarizedTranscriptFormatter::speakerLabel(QStringLiteral("ko")), "Speaker");
    EXPECT_EQ(DiarizedTranscriptFormatter::speakerLabel(std::nullopt), "Speaker");
    const QJsonArray two = words(R"([{"text":"a","speaker_id":"1"},{"text":"b","speaker_id":"2"}])");
    EXPECT_EQ(DiarizedTranscriptFormatter::format(two, "Mluvčí"), "[Mluvčí 1]\na\n\n[Mluvčí 2]\nb");
}

}  // namespace
}  // namespace quillora::test
