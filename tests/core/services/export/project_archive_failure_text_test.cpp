// A project archive that cannot be read is told by what is wrong with it, in the language
// of the interface; the English message, with the library's own words, stays for the log.
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "core/database/database_exception.h"
#include "core/services/export/archive_error_text.h"
#include "core/failure_texts/shown_error_text.h"
#include "core/services/export/archive_json.h"
#include "core/services/export/project_archive_exception.h"
#include "core/services/export/zip_archive_reader.h"
#include "core/services/export/zip_archive_writer.h"
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "support/cause_texts_check.h"

namespace quillora::test {
namespace {

using Cause = ProjectArchiveException::Cause;

// Packs one member into a ZIP held in memory, so a case can hand the reader an archive with an odd
// name or size without preparing a file for it.
QByteArray zipOf(const QString& name, const QByteArray& bytes) {
    ZipArchiveWriter writer;
    writer.add(name, bytes);
    return writer.encode();
}

// Runs the work and returns a copy of the archive exception it threw, or nothing when it came back
// normally. An exception of another type is not caught here, so it leaves the calling test and
// shows up as a failure there.
std::optional<ProjectArchiveException> failureOf(const std::function<void()>& work) {
    try {
        work();
    } catch (const ProjectArchiveException& e) {
        return e;
    }
    return std::nullopt;
}

TEST(ProjectArchiveFailureText, EachFaultIsToldByItsCauseInTheLanguageShown) {
    // 1048577 bytes, one more than the 1 MiB that smallMember allows. The same archive serves the
    // case for the total, as it is also far over 1024 bytes.
    const QByteArray big = zipOf("notes.json", QByteArray((1 << 20) + 1, 'x'));
    ZipArchiveLimits smallMember;
    smallMember.memoryMember = 1 << 20;
    ZipArchiveLimits smallTotal;
    // The caps on a single member keep their defaults here, so the total of 1024 bytes is the
    // limit that refuses the archive.
    smallTotal.total = 1 << 10;
    QTemporaryDir folder;
    const QString archive = folder.filePath("a.zip");
    {
        // The inner block closes the file, which writes out what QFile still buffers, before a
        // case opens the archive by its path.
        QFile out(archive);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zipOf("audio/a.m4a", "AUDIO"));
    }
    // The folder "no" is not created, so the target cannot be opened for writing. The expected
    // text names x.m4a alone, without the folder.
    const auto intoMissingFolder = [&](const QString&) { return folder.filePath("no/x.m4a"); };
    const struct {
        const char* label;
        std::function<void()> work;
        Cause cause;
        const char* english;
        const char* german;
        // A null German or Japanese text leaves that language unchecked, as in the row for the
        // name with "..".
        const char* japanese;
    } cases[] = {
        {"no ZIP", [] { ZipArchiveReader::decode("not a zip"); }, Cause::damaged,
         "The archive is damaged or is not a ZIP archive", "Das Archiv ist beschädigt oder kein ZIP-Archiv",
         "アーカイブが破損しているか、ZIP アーカイブではありません"},
        {"unsafe name", [] { ZipArchiveReader::decode(zipOf("../evil.json", "{}")); }, Cause::unsafeMember,
         "Invalid archive - unsafe entry: ../evil.json", "Ungültiges Archiv - unsicherer Eintrag: ../evil.json",
         nullptr},
        {"member over its cap", [&] { ZipArchiveReader::decode(big, smallMember); }, Cause::memberTooLarge,
         "The archive member notes.json is larger than 1 MiB", "Der Archiveintrag notes.json ist größer als 1 MiB",
         "アーカイブ内の notes.json が 1 MiB を超えています"},
        {"over the total", [&] { ZipArchiveReader::decode(big, smallTotal); }, Cause::tooLarge,
         "The archive unpacks to more than it may hold", "Das Archiv entpackt sich zu mehr, als es enthalten darf",
         "アーカイブを展開すると許容量を超えます"},
        {"no such file", [&] { ZipArchiveReader::readMembers(folder.filePath("gone.zip"), {"notes.json"}); },
         Cause::readFailed, "Cannot read gone.zip", "gone.zip kann nicht gelesen werden", "gone.zip を読み取れません"},
        {"recording into a missing folder", [&] { ZipArchiveReader::extractMembers(archive, intoMissingFolder); },
         Cause::writeFailed, "Cannot write x.m4a", "x.m4a kann nicht geschrieben werden", "x.m4a を書き込めません"},
        {"text not UTF-8", [] { ArchiveJson::parse("\xff\xfe{}", "project.json", QJsonValue::Object); },
         Cause::notUtf8, "project.json is not valid UTF-8", "project.json ist kein gültiges UTF-8",
         "project.json は有効な UTF-8 ではありません"},
        {"not JSON", [] { ArchiveJson::parse("{\"a\":", "project.json", QJsonValue::Object); }, Cause::notJson,
         "project.json is not valid JSON", "project.json ist kein gültiges JSON", "project.json は有効な JSON ではありません"},
        {"object where a list belongs", [] { ArchiveJson::parse("{}", "notes.json", QJsonValue::Array); },
         Cause::wrongShape, "notes.json is not laid out as a project archive's",
         "notes.json ist nicht wie in einem Projektarchiv aufgebaut", "notes.json はプロジェクトアーカイブの構成になっていません"},
        {"field of the wrong type", [] { ArchiveJson::requireString(QJsonObject{{"name", 3}}, "name"); },
         Cause::wrongField, "The field \"name\" has the wrong type", "Das Feld \"name\" hat den falschen Typ",
         "フィールド \"name\" の型が正しくありません"},
    };
    const L10n en = lookupL10n("en"), de = lookupL10n("de"), ja = lookupL10n("ja");
    for (const auto& c : cases) {
        const std::optional<ProjectArchiveException> e = failureOf(c.work);
        // Fatal, because the lines below read the exception out of the optional. It also ends the
        // loop, so later rows are not run.
        ASSERT_TRUE(e) << c.label << ": nothing was refused";
        EXPECT_EQ(e->cause(), c.cause) << c.label << ": " << e->message().toStdString();
        EXPECT_EQ(e->text(en), QString::fromUtf8(c.english)) << c.label;
        if (c.german) {
            EXPECT_EQ(e->text(de), QString::fromUtf8(c.german)) << c.label;
        }
        if (c.japanese) {
            EXPECT_EQ(e->text(ja), QString::fromUtf8(c.japanese)) << c.label;
        }
        // What the parser, the system or the ZIP library said is kept for the log, not shown.
        if (c.cause == Cause::notJson || c.cause == Cause::readFailed || c.cause == Cause::writeFailed) {
            // The text shown was compared whole above, so it ends where the English sentence ends.
            // The log message has to go on after it with a colon and the underlying reason.
            EXPECT_TRUE(e->message().startsWith(QString::fromUtf8(c.english) + ": ")) << e->message().toStdString();
        }
    }
}

// No cause falls through to a text that says nothing in any language, and two causes never
// share a text.
TEST(ProjectArchiveFailureText, EveryCauseHasItsOwnText) {
    // The count rests on memberMissing being the last cause: its value plus one is passed as the
    // number of causes. A cause placed after it would not be checked until this bound is moved.
    // The two arguments fill the places where a text names a member or a size.
    expectOwnTextPerCause(int(Cause::memberMissing) + 1, "English log text", [](int i, const L10n& texts) {
        return ProjectArchiveException(Cause(i), "English log text", {"a.json", "2"}).text(texts);
    });
}

// The wording shared by the import and export screens tells it by its cause.
TEST(ProjectArchiveFailureText, TheSharedErrorWordingTellsItByItsCause) {
    // The message has nothing in common with the text for a damaged archive. That separates the
    // two functions below: the shown wording has to come from the cause, while ArchiveErrorText
    // has to return the message itself.
    const std::exception_ptr error =
        std::make_exception_ptr(ProjectArchiveException(Cause::damaged, "Unrecognized archive format"));
    EXPECT_EQ(shownErrorText(lookupL10n("de"), error), "Das Archiv ist beschädigt oder kein ZIP-Archiv");
    EXPECT_EQ(ArchiveErrorText::of(error), "Unrecognized archive format");

    // A failure of the store under an import is no archive fault, and still not told in
    // the store's English words.
    const std::exception_ptr stored = std::make_exception_ptr(DatabaseException("database or disk is full"));
    // Compared with the delegate's own string, so rewording the German text does not break this
    // check.
    EXPECT_EQ(shownErrorText(lookupL10n("de"), stored), lookupL10n("de").errorDatabase());
    EXPECT_EQ(ArchiveErrorText::of(stored), "database or disk is full");
}

}  // namespace
}  // namespace quillora::test
