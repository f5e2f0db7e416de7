// Long texts read aloud in pieces: paragraphs, then sentences, gathered up to 500 characters.
#include <gtest/gtest.h>

#include "core/services/tts/tts_text_chunker.h"

using namespace quillora;

namespace {

// A paragraph of exactly `length` characters, told apart by `letter`.
QString para(int length, char letter) { return QString(length, QLatin1Char(letter)); }

// A sentence of `length` characters ending with `end`.
QString sentence(int length, char letter, char end = '.') { return QString(length - 1, QLatin1Char(letter)) + end; }

TEST(TtsTextChunker, ParagraphsAreGatheredWhileTheyFit) {
    struct Case {
        const char* name;
        QString text;
        QStringList chunks;
    };
    const QString a300 = para(300, 'a'), b250 = para(250, 'b'), c40 = para(40, 'c');
    const QString a450 = para(450, 'a'), b60 = para(60, 'b');
    const QString a200 = para(200, 'a'), b200 = para(200, 'b'), c200 = para(200, 'c');
    const QList<Case> cases{
        // 300 + 250 + 1 is over 500; 250 + 40 + 1 is not.
        {"300, 250, 40", a300 + "\n\n" + b250 + "\n\n" + c40, {a300, b250 + "\n\n" + c40}},
        // The 60 would stand alone and is shorter than 100: it joins the first.
        {"450, 60", a450 + "\n\n" + b60, {a450 + "\n\n" + b60}},
        // 200 + 200 + 1 fits, the third does not, and is long enough to stand alone.
        {"200, 200, 200", a200 + "\n\n" + b200 + "\n\n" + c200, {a200 + "\n\n" + b200, c200}},
        // Runs of blank lines, white space around paragraphs and empty paragraphs vanish.
        {"loose breaks", "  " + a300 + "  \n\n\n\n \n\n" + b250 + "\n\n", {a300, b250}},
        // A single line feed is no paragraph break.
        {"single line feed", a300 + "\n" + b250, {a300 + "\n" + b250}},
    };
    for (const Case& c : cases) EXPECT_EQ(TtsTextChunker::split(c.text), c.chunks) << c.name;
}

TEST(TtsTextChunker, ALongParagraphIsCutAfterItsSentences) {
    const QString s1 = sentence(300, 'a', '.'), s2 = sentence(250, 'b', '!'), s3 = sentence(200, 'c', '?');
    // One paragraph of 752 characters: cut after each mark that white space follows.
    const QString text = s1 + "  " + s2 + "\n" + s3;
    EXPECT_EQ(TtsTextChunker::split(text), (QStringList{s1, s2 + "\n\n" + s3}));

    // A mark inside a word ("3.5", "a.b") is no sentence end.
    const QString inner = QString(260, 'x') + "3.5" + QString(260, 'y') + ". " + sentence(150, 'z');
    EXPECT_EQ(TtsTextChunker::split(inner), (QStringList{QString(260, 'x') + "3.5" + QString(260, 'y') + ".",
                                                         sentence(150, 'z')}));
}

TEST(TtsTextChunker, ASentenceLongerThanAChunkStaysWhole) {
    const QString huge = sentence(700, 'h');
    const QString tail = sentence(150, 't');
    const QStringList chunks = TtsTextChunker::split(huge + " " + tail);
    EXPECT_EQ(chunks, (QStringList{huge, tail}));
    EXPECT_EQ(TtsTextChunker::split(QString(900, 'w')), QStringList{QString(900, 'w')});
}

TEST(TtsTextChunker, NothingToSpeakLeavesTheTextAsItIs) {
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("\n\n\n\n")})
        EXPECT_EQ(TtsTextChunker::split(text), QStringList{text});
}

TEST(TtsTextChunker, LengthsCountUtf16CodeUnits) {
    // 150 emoji are 300 code units: with a paragraph of 250 they exceed 500.
    QString emoji;
    for (int i = 0; i < 150; ++i) emoji += QString::fromUtf8("\xF0\x9F\x98\x80");
    ASSERT_EQ(emoji.size(), 300);
    const QString b250 = para(250, 'b');
    EXPECT_EQ(TtsTextChunker::split(emoji + "\n\n" + b250), (QStringList{emoji, b250}));
}

}  // namespace
