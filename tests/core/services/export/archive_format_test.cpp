/*
 * Tests the building blocks of a project archive: the metadata JSON, the date format and the zip
 * container. Most checks write a value and read it back, so both directions must agree. Bad input
 * is reported in different ways: metadata and zip decoding throw ProjectArchiveException, date
 * parsing returns an empty result, and the member name check answers false.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "core/services/export/archive_date_time.h"
#include "core/services/export/project_archive_exception.h"
#include "core/services/export/project_export_metadata.h"
#include "core/services/export/zip_archive_reader.h"
#include "core/services/export/zip_archive_writer.h"

namespace quillora::test {
namespace {

// Malformed JSON gives an empty object instead of an error, so a typing mistake in a test's
// literal would look like missing keys.
QJsonObject object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

TEST(ProjectExportMetadata, RoundTripsThroughItsJson) {
    const ProjectExportMetadata m{"1.0", QDateTime(QDate(2026, 3, 5), QTime(9, 7, 0, 12)), "id-1", "Plán \"A\"", 4,
                                  true};
    // Compares the exact bytes, key order included. QJsonObject sorts its keys, which would put
    // exportedAt first, so toJson() has to keep this order itself.
    EXPECT_EQ(m.toJson(), QByteArray(R"({"version":"1.0","exportedAt":"2026-03-05T09:07:00.012","projectId":"id-1",)"
                                     R"("projectName":"Plán \"A\"","notesCount":4,"includesAudio":true})"));
    const ProjectExportMetadata back = ProjectExportMetadata::fromJson(object(m.toJson()));
    EXPECT_EQ(back.exportedAt, m.exportedAt);
    EXPECT_EQ(back.projectName, m.projectName);
    EXPECT_EQ(back.notesCount, 4);
    EXPECT_TRUE(back.includesAudio);
}

TEST(ProjectExportMetadata, EveryKeyMustHaveItsExactType) {
    const char* valid =
        R"({"version":"1.0","exportedAt":"2026-03-05T09:07:00.000","projectId":"p","projectName":"n","notesCount":1,"includesAudio":false})";
    // Shows that the base object is accepted, so each throw below comes from the one key that was
    // changed.
    ASSERT_NO_THROW(ProjectExportMetadata::fromJson(object(valid)));
    const struct {
        const char* key;
        const char* value;
    } broken[] = {
        {"version", "1"},           {"exportedAt", "\"never\""}, {"exportedAt", "17"}, {"projectId", "null"},
        {"projectName", "[]"},      {"notesCount", "1.5"},       {"notesCount", "\"1\""}, {"includesAudio", "0"},
        {"includesAudio", "null"},
    };
    for (const auto& b : broken) {
        QJsonObject o = object(valid);
        // QJsonDocument parses an object or array at the top level, so the bare value is wrapped
        // in brackets and taken out again: 1.5 becomes [1.5], then element 0.
        o[b.key] = QJsonDocument::fromJson(QByteArray("[") + b.value + "]").array().at(0);
        EXPECT_THROW(ProjectExportMetadata::fromJson(o), ProjectArchiveException) << b.key << "=" << b.value;
        o.remove(b.key);
        EXPECT_THROW(ProjectExportMetadata::fromJson(o), ProjectArchiveException) << "without " << b.key;
    }
}

TEST(ArchiveDateTime, WritesLocalMillisecondsAndReadsOtherIsoForms) {
    const QDateTime local(QDate(2026, 3, 5), QTime(9, 7));
    EXPECT_EQ(ArchiveDateTime::format(local), "2026-03-05T09:07:00.000");
    // The same moment given in UTC must produce the same text, because the format writes local
    // time without an offset.
    EXPECT_EQ(ArchiveDateTime::format(local.toUTC()), "2026-03-05T09:07:00.000");
    // Text without a suffix is read as local time and a trailing Z as UTC. Digits beyond
    // milliseconds are dropped, so .000123 equals .000.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2026-03-05T09:07:00.000", local},
        {"2026-03-05T09:07:00", local},
        {"2026-03-05T09:07:00.000123", local},
        {"2026-03-05 09:07:00.000", local},
        {"2026-03-05T09:07:00.000Z", QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::UTC)},
    };
    for (const auto& c : cases) {
        const auto parsed = ArchiveDateTime::parse(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
    for (const char* bad : {"", "yesterday", "2026-13-05T09:07:00", "05.03.2026"})
        EXPECT_FALSE(ArchiveDateTime::parse(bad)) << bad;
}

TEST(ZipArchive, MembersRoundTripWithUtf8NamesAndBinaryBytes) {
    ZipArchiveWriter writer;
    // The explicit length is needed because the data starts with a zero byte, where a plain C
    // string would end.
    const QByteArray binary("\0\1\2\xff", 4);
    writer.add("metadata.json", "{}");
    writer.add("audio/záznam č.1.m4a", binary);
    writer.add("empty.txt", "");
    const QByteArray zip = writer.encode();
    ASSERT_FALSE(zip.isEmpty());
    EXPECT_TRUE(zip.startsWith("PK\x03\x04"));
    const ZipArchiveReader reader = ZipArchiveReader::decode(zip);
    ASSERT_EQ(reader.members().size(), 3);
    EXPECT_EQ(reader.members()[1].name, "audio/záznam č.1.m4a");
    EXPECT_EQ(*reader.member("audio/záznam č.1.m4a"), binary);
    // An empty member is present with no bytes, unlike the lookup below, which finds nothing
    // because names are case-sensitive.
    EXPECT_EQ(*reader.member("empty.txt"), "");
    EXPECT_FALSE(reader.member("Metadata.json"));
}

TEST(ZipArchive, DamagedArchivesAreReportedNotRead) {
    ZipArchiveWriter writer;
    writer.add("notes.json", QByteArray(5000, 'x'));
    const QByteArray zip = writer.encode();
    // A zip keeps its central directory at the end, so the half archive has lost the index of its
    // members.
    for (const QByteArray& damaged : {QByteArray("not a zip"), QByteArray(), zip.left(zip.size() / 2)})
        EXPECT_THROW(ZipArchiveReader::decode(damaged), ProjectArchiveException) << damaged.size();
}

TEST(ZipArchive, MemberNamesMustStayInsideTheArchive) {
    // Two dots are refused only as a whole path segment: audio/..m4a and audio/a..b pass, while
    // audio/../../a does not.
    for (const char* safe : {"metadata.json", "audio/a.m4a", "audio/..m4a", "a/b/c", "audio/a..b"})
        EXPECT_TRUE(ZipArchiveReader::isSafeMemberName(safe)) << safe;
    // Backslashes and drive prefixes are refused too, since Windows would read them as paths.
    for (const char* unsafe : {"", "..", "../a", "audio/../../a", "/etc/passwd", "\\x", "audio\\..\\a", "C:x", "d:/a"})
        EXPECT_FALSE(ZipArchiveReader::isSafeMemberName(unsafe)) << unsafe;
}

}  // namespace
}  // namespace quillora::test
