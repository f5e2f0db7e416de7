#include "app/dictation/dictation_journal.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using quillora::DictationJournal;

TEST(DictationJournal, AnEntryStaysUntilItsOwnRecordingEndsIt) {
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("quillora_a.m4a"));
    const QString second = dir.filePath(QStringLiteral("quillora_b.m4a"));
    EXPECT_FALSE(DictationJournal::read(dir.path()));

    const QDateTime started = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123);
    ASSERT_TRUE(DictationJournal::begin({first, started}));
    ASSERT_TRUE(DictationJournal::read(dir.path()));
    EXPECT_EQ(DictationJournal::read(dir.path())->audioPath, first);
    EXPECT_EQ(DictationJournal::read(dir.path())->startedAt, started);

    // A new dictation began before the first one's job was stored: the late end of the
    // first leaves the second's entry alone.
    ASSERT_TRUE(DictationJournal::begin({second, started.addSecs(5)}));
    DictationJournal::end(first);
    ASSERT_TRUE(DictationJournal::read(dir.path()));
    EXPECT_EQ(DictationJournal::read(dir.path())->audioPath, second);
    DictationJournal::end(second);
    EXPECT_FALSE(DictationJournal::read(dir.path()));
}
