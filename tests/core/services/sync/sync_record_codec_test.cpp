/*
 * Checks the two pure layers that synced rows pass through: the text form of instants, and the
 * codec that turns notes, tags, projects and tasks into a payload and back into companions. The
 * codec tests follow the path of a record: fields are serialized as ordered key and value pairs,
 * written as compact JSON or sealed with the master key, then opened and merged with the clear
 * columns of the row. Lenient cases (missing keys, an unreadable due date) are kept apart from
 * strict ones, where a wrong type or an out-of-range number throws SyncRowError. No server,
 * database or shared state is involved.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/services/sync/sync_crypto.h"
#include "core/services/sync/sync_record_codec.h"
#include "core/services/sync/sync_row_error.h"
#include "core/services/sync/utc_time_text.h"
#include "sync_test_device.h"

namespace quillora::test {
namespace {

QDateTime at(qint64 secs) { return QDateTime::fromSecsSinceEpoch(secs); }

// The microsecond argument adds three digits behind the milliseconds, so 123 ms and 456 give
// .123456, while a whole second still writes .000. Other offsets are converted first: 10:15:02 at
// +3600 s comes out as 09:15:02Z.
TEST(UtcTimeText, WritesMillisecondsAndMicrosecondsOnlyWhenPresent) {
    const QDateTime t = QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 123), Qt::UTC);
    EXPECT_EQ(UtcTimeText::format(t), "2026-03-01T09:15:02.123Z");
    EXPECT_EQ(UtcTimeText::format(t, 456), "2026-03-01T09:15:02.123456Z");
    EXPECT_EQ(UtcTimeText::format(QDateTime(QDate(2026, 3, 1), QTime(10, 15, 2), Qt::OffsetFromUTC, 3600)),
              "2026-03-01T09:15:02.000Z");
}

TEST(UtcTimeText, ReadsTheBackendsFormsAndRefusesOthers) {
    const QDateTime want = QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 123), Qt::UTC);
    // One instant in five spellings. Digits past the millisecond are dropped, a space may stand
    // for the T, an offset may be hours only, and a text without a zone is read as UTC, not as
    // local time.
    for (const char* text : {"2026-03-01T09:15:02.123Z", "2026-03-01T09:15:02.123456+00:00", "2026-03-01T10:15:02.123+01:00",
                             "2026-03-01 09:15:02.123+00", "2026-03-01T09:15:02.123"}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(UtcTimeText::parse(QString::fromLatin1(text)));
        EXPECT_EQ(*UtcTimeText::parse(QString::fromLatin1(text)), want);
    }
    // Each text breaks one rule: a missing time, a month, day, hour or second out of range (2026
    // is no leap year), a dot without digits, a cut offset, trailing letters, a letter among
    // digits. The full-width digits count as digits in Unicode, so a general digit test would let
    // them in; fromUtf8 is needed below to keep them intact.
    for (const char* text : {"", "yesterday", "2026-13-01T00:00:00Z", "2026-03-01", "2026-02-29T00:00:00Z",
                             "2026-03-01T09:15:60Z", "2026-03-01T25:00:00Z", "2026-03-01T09:15:02.Z",
                             "2026-03-01T09:15:02.123+00:0", "2026-03-01T09:15:02.123Zulu", "2026-03-01T09:1x:02Z",
                             "２０２６-03-01T09:15:02Z"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UtcTimeText::parse(QString::fromUtf8(text)), std::nullopt);
    }
    // A JSON value that is not a string gives no time either; a bare number is not taken as an
    // epoch.
    EXPECT_EQ(UtcTimeText::parse(QJsonValue(12345)), std::nullopt);
}

// A fraction is a decimal part, not a count of milliseconds: .1 is 100 ms and .12 is 120 ms. Extra
// digits are cut, not rounded, so .999999 stays at 999 ms and cannot carry into the next second.
// Offsets may cross a day or month: 00:30 at +01:00 is 23:30 on 28 February, and 23:30 at -01:30
// is 01:00 on 1 March.
TEST(UtcTimeText, ReadsFractionsOffsetsAndCalendarEdgesToTheInstant) {
    const struct {
        const char* text;
        QDateTime want;
    } cases[] = {
        {"2026-03-01T09:15:02.1Z", QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 100), Qt::UTC)},
        {"2026-03-01T09:15:02.12+00:00", QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 120), Qt::UTC)},
        {"2026-03-01T09:15:02.999999Z", QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 999), Qt::UTC)},
        {"2026-03-01T09:15:02+00:00", QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2), Qt::UTC)},
        {"2026-03-01T09:15:02.5+0000", QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 500), Qt::UTC)},
        {" 2026-03-01T09:15:02.123Z\n", QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 123), Qt::UTC)},
        {"2024-02-29T23:59:59.999Z", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC)},
        {"2026-03-01T00:30:00+01:00", QDateTime(QDate(2026, 2, 28), QTime(23, 30), Qt::UTC)},
        {"2026-02-28T23:30:00.250-01:30", QDateTime(QDate(2026, 3, 1), QTime(1, 0, 0, 250), Qt::UTC)},
        {"2026-03-01T09:15:02.123-00:00", QDateTime(QDate(2026, 3, 1), QTime(9, 15, 2, 123), Qt::UTC)},
        {"2026-03-01 09:15Z", QDateTime(QDate(2026, 3, 1), QTime(9, 15), Qt::UTC)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto read = UtcTimeText::parse(QString::fromLatin1(c.text));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toMSecsSinceEpoch(), c.want.toMSecsSinceEpoch());
        // QDateTime equality compares instants and ignores the spec, so the UTC form of the result
        // needs a check of its own.
        EXPECT_EQ(read->timeSpec(), Qt::UTC);
    }
    // What it writes, it reads back to the same instant, across the years it is used in.
    for (const QDateTime& t : {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 7), Qt::UTC),
                               QDateTime(QDate(2026, 7, 4), QTime(0, 0), Qt::LocalTime),
                               QDateTime(QDate(2100, 1, 1), QTime(12, 0, 0, 1), Qt::OffsetFromUTC, -3600)}) {
        SCOPED_TRACE(t.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(UtcTimeText::parse(UtcTimeText::format(t)), t);
    }
}

// The order matters because QJsonObject sorts its keys: the serializers return a list of pairs,
// and compactJson has to write it without passing through such an object. The id is no part of the
// payload, and an unset title is written as null, not left out.
TEST(SyncRecordCodec, PayloadsKeepTheirKeyOrderAndCompactForm) {
    Tag tag;
    tag.id = "t";
    tag.name = "Work \"A\"";
    tag.color = "FF0000";
    tag.lastFilteredAt = at(1'772'356'502);
    EXPECT_EQ(SyncRecordCodec::compactJson(SyncRecordCodec::serializeTag(tag)),
              R"({"name":"Work \"A\"","color":"FF0000","lastFilteredAt":"2026-03-01T09:15:02.000Z"})");

    Note note;
    note.id = "n";
    note.recordedAt = at(1'772'356'502);
    note.durationMs = 4200;
    note.projectId = "system-scratchpad-project";
    QStringList keys;
    for (const auto& [key, value] : SyncRecordCodec::serializeNote(note)) keys << key;
    EXPECT_EQ(keys, (QStringList{"title", "transcriptRaw", "transcriptClean", "summaryShort", "transcriptionProvider",
                                 "transcriptionLanguage", "isPinned", "isArchived", "durationMs", "recordedAt",
                                 "transcriptHash", "summaryStatus", "projectId"}));
    EXPECT_TRUE(SyncRecordCodec::compactJson(SyncRecordCodec::serializeNote(note)).startsWith(R"({"title":null,)"));
}

// Goes through seal and decrypt with the same key, so the accented title also proves the UTF-8
// handling. The payload's project p1 wins over the row's project_id "other". A null field comes
// back as present but empty, while audioPath and isTranscribed are not present at all, which lets
// a writer tell "set to nothing" from "not carried by sync".
TEST(SyncRecordCodec, ASealedNoteOpensToTheSameFieldsOnAnotherDevice) {
    Note note;
    note.id = "n1";
    note.title = QString::fromUtf8("Nákup");
    note.transcriptRaw = "QU_ENC:bm9uY2U=:Y2lwaGVy";  // a vault-marked text travels as stored
    note.isPinned = true;
    note.durationMs = 61000;
    note.recordedAt = at(1'772'356'502);
    note.projectId = "p1";
    const QString sealed = SyncRecordCodec::seal(testMasterKey(), SyncRecordCodec::serializeNote(note));
    const QJsonObject payload = SyncCrypto::decryptBase64ToJson(testMasterKey(), sealed);
    const NotesCompanion back =
        SyncRecordCodec::deserializeNote("n1", QJsonObject{{"project_id", "other"}}, payload, at(100), at(200));
    EXPECT_EQ(back.title.value(), note.title);
    EXPECT_EQ(back.transcriptRaw.value(), note.transcriptRaw);
    EXPECT_EQ(back.transcriptClean.value(), std::nullopt);
    EXPECT_TRUE(back.isPinned.value());
    EXPECT_EQ(back.durationMs.value(), 61000);
    EXPECT_EQ(back.recordedAt.value(), note.recordedAt);
    EXPECT_EQ(back.projectId.value(), "p1");
    EXPECT_EQ(back.status.value(), "synced");
    EXPECT_FALSE(back.audioPath.present());
    EXPECT_FALSE(back.isTranscribed.present());
}

// An empty payload is valid. Defaults differ by table: the project colour carries a # and the tag
// colour does not. usage_count and is_completed are read from the row's clear columns, and
// project_id falls back to them when the payload has none. recordedAt takes the first of the two
// times passed in. An unreadable dueDate becomes no date and does not refuse the task.
TEST(SyncRecordCodec, MissingPayloadKeysTakeTheStoresDefaults) {
    const QJsonObject empty;
    const ProjectsCompanion project = SyncRecordCodec::deserializeProject("p", {}, empty, at(1), at(2));
    EXPECT_EQ(project.name.value(), "");
    EXPECT_EQ(project.color.value(), "#6366F1");
    EXPECT_EQ(project.icon.value(), QString::fromUtf8("📁"));
    EXPECT_EQ(project.isSystem.value(), false);
    const TagsCompanion tag = SyncRecordCodec::deserializeTag("t", {{"usage_count", 7}}, empty, at(1), at(2));
    EXPECT_EQ(tag.color.value(), "6366F1");
    EXPECT_EQ(tag.usageCount.value(), 7);
    const NotesCompanion note = SyncRecordCodec::deserializeNote("n", {{"project_id", "clear"}}, empty, at(1), at(2));
    EXPECT_EQ(note.projectId.value(), "clear");
    EXPECT_EQ(note.recordedAt.value(), at(1));
    const TasksCompanion task = SyncRecordCodec::deserializeTask("k", "n", {{"is_completed", true}},
                                                                 {{"dueDate", "not a time"}}, at(1), at(2));
    EXPECT_EQ(task.title.value(), "");
    EXPECT_EQ(task.dueDate.value(), std::nullopt);
    EXPECT_TRUE(task.isCompleted.value());
}

// Values are not coerced: 1 is no boolean, "3" is no integer and 1.5 is not rounded. A missing key
// takes a default, but a present key of the wrong type throws, so a damaged row cannot overwrite
// good fields with defaults.
TEST(SyncRecordCodec, AFieldOfTheWrongTypeRefusesTheWholeRow) {
    struct Case {
        const char* name;
        QJsonObject payload;
    };
    const QList<Case> cases{{"name as number", {{"name", 5}}},
                            {"sortOrder as text", {{"sortOrder", "3"}}},
                            {"sortOrder as fraction", {{"sortOrder", 1.5}}},
                            {"isLocked as number", {{"isLocked", 1}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SyncRecordCodec::deserializeProject("p", {}, c.payload, at(1), at(2)), SyncRowError);
    }
    EXPECT_THROW(SyncRecordCodec::deserializeNote("n", {}, {{"transcriptRaw", QJsonArray{}}}, at(1), at(2)), SyncRowError);
}

// A number is checked against the integer's range before it is converted: one out of
// range refuses the row, as a fraction does; the largest exact ones land unchanged.
TEST(SyncRecordCodec, AnIntegerOutOfRangeRefusesTheRowAndOneInRangeLands) {
    struct Case {
        const char* name;
        double value;
        // Empty means that the row must be refused.
        std::optional<qint64> stored;
    };
    // The bounds are not symmetric in a double. -2^63 is exact and equals the smallest qint64, so
    // it must land; the largest, 2^63 - 1, has no double of its own and rounds up to 2^63, so the
    // upper bound has to exclude that value. Converting first and checking afterwards would be
    // undefined behaviour for the last four cases.
    const Case cases[] = {
        {"2^53", 9007199254740992.0, 9007199254740992},
        {"-2^63", -9223372036854775808.0, std::numeric_limits<qint64>::min()},
        {"2^63", 9223372036854775808.0, std::nullopt},
        {"1e19", 1e19, std::nullopt},
        {"1e300", 1e300, std::nullopt},
        {"-1e300", -1e300, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject payload{{"durationMs", c.value}};
        if (c.stored) {
            EXPECT_EQ(SyncRecordCodec::deserializeNote("n", {}, payload, at(1), at(2)).durationMs.value(), *c.stored);
        } else {
            EXPECT_THROW(SyncRecordCodec::deserializeNote("n", {}, payload, at(1), at(2)), SyncRowError);
            // The same range rule holds for a number from a clear column, not only for one from
            // the payload.
            EXPECT_THROW(SyncRecordCodec::deserializeTag("t", {{"usage_count", c.value}}, {}, at(1), at(2)), SyncRowError);
        }
    }
}

}  // namespace
}  // namespace quillora::test
