// A failed backup, restore or backup download is told by its cause in the language of the
// interface; its English message stays for the logs.
#include <QStringList>
#include <gtest/gtest.h>

#include "core/services/backup/database_backup_exception.h"
#include "core/services/export/archive_error_text.h"
#include "core/failure_texts/shown_error_text.h"
#include "l10n/l10n.h"
#include "l10n/l10n_delegate.h"
#include "support/cause_texts_check.h"

namespace quillora::test {
namespace {

using Reason = DatabaseBackupException::Reason;
using Cause = DatabaseBackupException::Cause;

DatabaseBackupException failure(Cause cause, QStringList arguments = {}) {
    return DatabaseBackupException(Reason::failed, cause, QStringLiteral("English log text"), std::move(arguments));
}

TEST(DatabaseBackupFailureText, EachCauseIsToldInTheLanguageShown) {
    const struct {
        Cause cause;
        QStringList arguments;
        const char* english;
        const char* german;
        const char* chinese;
    } cases[] = {
        {Cause::databaseNotFound, {}, "Database not found", "Datenbank nicht gefunden", "找不到数据库"},
        {Cause::copyFailed, {}, "The database could not be copied", "Die Datenbank konnte nicht kopiert werden",
         "无法复制数据库"},
        {Cause::damaged, {}, "The database file is damaged", "Die Datenbankdatei ist beschädigt", "数据库文件已损坏"},
        {Cause::newerVersion, {"99"}, "The database was created by a newer version of Quillora (schema version 99)",
         "Die Datenbank wurde von einer neueren Version von Quillora erstellt (Schemaversion 99)",
         "该数据库由更新版本的 Quillora 创建（架构版本 99）"},
        {Cause::incomplete, {"tasks, sync_meta"}, "The database lacks parts of the Quillora store: tasks, sync_meta",
         "Der Datenbank fehlen Teile des Quillora-Speichers: tasks, sync_meta",
         "数据库缺少 Quillora 存储的部分内容：tasks, sync_meta"},
        {Cause::replaceFailed, {}, "The database file could not be replaced; nothing was changed",
         "Die Datenbankdatei konnte nicht ersetzt werden; es wurde nichts geändert", "无法替换数据库文件；未做任何更改"},
        {Cause::insecureAddress, {}, "Only secure (https) addresses can be downloaded from",
         "Es kann nur von sicheren Adressen (https) heruntergeladen werden", "只能从安全的（https）地址下载"},
        {Cause::tooLarge, {"65536"}, "The file is larger than 64 KiB", "Die Datei ist größer als 64 KiB",
         "文件大于 64 KiB"},
        {Cause::timedOut, {"0.4"}, "The server did not answer within 0.4 s",
         "Der Server hat nicht innerhalb von 0.4 s geantwortet", "服务器在 0.4 秒内没有响应"},
        {Cause::downloadIncomplete, {"10", "20"}, "The download ended after 10 of 20 bytes",
         "Der Download endete nach 10 von 20 Bytes", "下载在 20 字节中的 10 字节后中断"},
    };
    const L10n en = lookupL10n("en"), de = lookupL10n("de"), zh = lookupL10n("zh");
    for (const auto& c : cases) {
        const DatabaseBackupException e = failure(c.cause, c.arguments);
        EXPECT_EQ(e.text(en), QString::fromUtf8(c.english)) << c.english;
        EXPECT_EQ(e.text(de), QString::fromUtf8(c.german)) << c.english;
        EXPECT_EQ(e.text(zh), QString::fromUtf8(c.chinese)) << c.english;
        EXPECT_EQ(e.message(), "English log text") << "the log keeps the service's own wording";
    }
}

// The largest size a download may have is written in the units of the language shown.
TEST(DatabaseBackupFailureText, TheLargestSizeAllowedIsWrittenInTheLanguagesUnits) {
    const struct {
        const char* language;
        const char* bytes;
        const char* shown;
    } cases[] = {
        {"fr", "65536", "Le fichier dépasse 64 Kio"},
        {"en", "1048576", "The file is larger than 1 MiB"},
        {"ja", "1048576", "ファイルが 1 MiB を超えています"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failure(Cause::tooLarge, {c.bytes}).text(lookupL10n(c.language)), QString::fromUtf8(c.shown)) << c.language;
}

// No cause falls through to a text that says nothing, or to the English message, in any
// language; two causes never share a text in one language.
TEST(DatabaseBackupFailureText, EveryCauseHasItsOwnText) {
    expectOwnTextPerCause(int(Cause::downloadIncomplete) + 1, "English log text",
                          [](int i, const L10n& texts) { return failure(Cause(i), {"1", "2"}).text(texts); });
}

// A failure that reaches the screens through the archive-error wording, also when it was
// raised on a worker thread, is told by its cause; the log's wording stays English.
TEST(DatabaseBackupFailureText, TheSharedErrorWordingTellsItByItsCause) {
    const std::exception_ptr error = std::make_exception_ptr(failure(Cause::damaged));
    EXPECT_EQ(shownErrorText(lookupL10n("de"), error), "Die Datenbankdatei ist beschädigt");
    EXPECT_EQ(ArchiveErrorText::of(error), "English log text");
}

}  // namespace
}  // namespace quillora::test
