/*
 * Runs the export, restore and project import flows of the settings screen end to end and checks
 * what the user would see and what is left on disk. Each test scripts a fake view with picked
 * files, typed addresses or a chosen project, awaits one flow, and then compares the events the
 * view recorded. The order of those events is part of the contract. Database state is read both
 * through the live connection and straight from the file, because a successful restore leaves that
 * connection closed. The address tests add a loopback server that supplies good, cut, stalled,
 * oversized and redirected replies, and the project tests build real archives with the exporter.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "core/database/sql_connection.h"
#include "core/helpers/share_sheet.h"
#include "core/services/backup/database_backup_service.h"
#include "features/settings/utils/import_export_utils.h"
#include "core/services/export/zip_archive_reader.h"
#include "core/services/export/zip_archive_writer.h"
#include "core/services/export/project_export_service.h"
#include "core/storage/app_storage_directory_resolver.h"
#include "core/utils/logger.h"
#include "fake_import_export_view.h"
#include "fakes/fake_vault_service.h"
#include "core/services/notes/notes_repository.h"
#include "core/notes/repositories/projects_repository.h"
#include "l10n/l10n_delegate.h"
#include "servers/loopback_http_server.h"
#include "support/backup_test_store.h"

namespace quillora::test {
namespace {

// The store is a base class rather than a member, so it is fully built before the initialiser list
// below calls utilsDependencies().
class ImportExportUtilsTest : public ::testing::Test, protected BackupTestStore {
protected:
    // The clock is fixed at 14 December 2026, 09:05:07, so the stamp in the backup name and the
    // share subject can be compared literally as 2026-12-14T09-05-07.
    ImportExportUtilsTest()
        : utils(view, utilsDependencies([] { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); }),
                lookupL10n("en")) {}

    // A count is never negative, so the result is true whenever the query runs at all. A closed
    // connection shows itself by throwing, which is turned into false here.
    bool liveDatabaseOpen() {
        try {
            return fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes")) >= 0;
        } catch (...) {
            return false;
        }
    }
    // The file object closes and flushes when it goes out of scope, so the bytes are on disk
    // before the caller hands the path to a flow. Reusing a name within one test replaces the
    // earlier file.
    QString rawFile(const QString& name, const QByteArray& bytes) {
        const QString path = work.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static QByteArray readFile(const QString& path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Several megabytes of notes, so that copies take more than one stretch.
    void fillLiveDatabase() {
        // The recursion yields 1 to 3000, giving ids bulk1 to bulk3000. The precision in %.1000c
        // repeats the one character 1000 times, so the titles alone take about 3 MB.
        t.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                  "INSERT INTO notes (id, title) SELECT 'bulk' || i, printf('%.1000c', 'x') FROM n");
    }
    qint64 liveNoteCount() { return fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes")); }

    // Must stay declared before utils: members are built in this order and destroyed in reverse,
    // so the view exists for as long as the object that reports to it.
    FakeImportExportView view;
    ImportExportUtils utils;
};

// The figures one progress dialog showed rise, never fall back, and end with the whole;
// with `startsBelow`, the first one is not already the whole (the work was measured, not
// announced done at its end).
void expectRisesToTheWhole(const QList<TransferProgress>& reports, const char* label, bool startsBelow = true) {
    // A fatal assertion leaves this helper, not the calling test. It also keeps first() and last()
    // below from being called on an empty list.
    ASSERT_FALSE(reports.isEmpty()) << label << ": no progress shown";
    for (qsizetype i = 0; i < reports.size(); ++i) {
        // Checked before the next line dereferences fraction(), which has no meaning for a report
        // without a total.
        ASSERT_TRUE(reports[i].hasTotal()) << label << ": report " << i << " has no total";
        if (i > 0) { EXPECT_GE(*reports[i].fraction(), *reports[i - 1].fraction()) << label << ": report " << i; }
        EXPECT_EQ(reports[i].total, reports.first().total) << label << ": the total changed at report " << i;
    }
    EXPECT_EQ(reports.last().done, reports.last().total) << label;
    // A single report of 100 out of 100 would pass the checks above, and this one rejects it.
    if (startsBelow) { EXPECT_LT(reports.first().done, reports.first().total) << label; }
}

// Reports without a total are passed over, and an empty list gives false. A caller that expects
// some progress short of the end must therefore also check that the list is not empty.
bool reachedTheWhole(const QList<TransferProgress>& reports) {
    for (const TransferProgress& p : reports)
        if (p.hasTotal() && p.done == p.total) return true;
    return false;
}

TEST_F(ImportExportUtilsTest, BackupIsHandedToTheShareSheet) {
    awaitTask(utils.exportDatabase());
    EXPECT_EQ(view.events, (QStringList{"loading: Preparing export...", "hide"}));
    ASSERT_EQ(share.files.size(), 1);
    EXPECT_EQ(QFileInfo(share.files[0]).fileName(), "quillora_backup_2026-12-14T09-05-07.db");
    EXPECT_EQ(share.subject, "Quillora Backup 2026-12-14T09-05-07");
    // Reads the note ids out of the shared file itself, so a file with the right name but other
    // contents would fail.
    EXPECT_EQ(noteIds(share.files[0]), "live");
}

TEST_F(ImportExportUtilsTest, BackupFailuresBecomeRedSnackbars) {
    share.fail = true;
    awaitTask(utils.exportDatabase());
    // A failure of no known kind is not told in its own (English) words.
    EXPECT_EQ(view.events, (QStringList{"loading: Preparing export...", "hide", "error: Export error: Unknown error"}));

    // Clears the first run's events so that the comparison below covers the second run alone.
    view.events.clear();
    // The share sheet is still set to fail here, yet the message differs from the one above: the
    // closed database is noticed before anything is shared.
    awaitTask(t.db().close());
    awaitTask(utils.exportDatabase());
    EXPECT_EQ(view.events, (QStringList{"loading: Preparing export...", "hide", "error: Database not found"}));
}

TEST_F(ImportExportUtilsTest, FileRestoreReplacesTheDatabaseAndAsksForARestart) {
    view.pickedFiles = {backupFile("backup.db")};
    awaitTask(utils.importDatabase());
    EXPECT_EQ(view.events, (QStringList{"confirm", "loading: Importing database...", "hide", "restart"}));
    // The picker is given no extension filter for databases, so the check of the name happens
    // after the pick. Project import, by contrast, passes zip.
    EXPECT_TRUE(view.pickExtensions.isEmpty());
    // The connection stays closed after a successful restore, which is why the flow ends with the
    // restart request and why the next checks read the files by path.
    EXPECT_FALSE(liveDatabaseOpen());
    EXPECT_EQ(noteIds(t.path()), "restored");
    // The replaced data is kept beside the live file under a fixed name, so the user's former
    // notes can still be found there.
    EXPECT_EQ(noteIds(QFileInfo(t.path()).dir().filePath("quillora_backup_before_import.db")), "live");
}

TEST_F(ImportExportUtilsTest, FileRestoreRefusesWrongFilesBeforeChangingAnything) {
    // The length is given because the header ends in a zero byte: 15 visible characters and the
    // terminator make 16. Without it the array would stop at 15.
    const QByteArray header("SQLite format 3\0", 16);
    // The first two files are genuine backups, so their names alone cause the refusal. The last
    // two have the right extension and fail on their content: 12 bytes are too few for the 16-byte
    // header, and plain text does not match it.
    const struct {
        const char* label;
        QString file;
        const char* event;
    } cases[] = {
        {"upper-case extension", backupFile("BACKUP.DB"), "error: Invalid file. Please select a .db file."},
        {"other extension", backupFile("backup.sqlite"), "error: Invalid file. Please select a .db file."},
        {"short file", rawFile("short.db", header.left(12)), "error: Invalid file. Please select a .db file."},
        {"no header", rawFile("text.db", "these are notes, not a database"),
         "error: Invalid file. Please select a .db file."},
    };
    for (const auto& c : cases) {
        view.events.clear();
        view.pickedFiles = {c.file};
        awaitTask(utils.importDatabase());
        // No loading event may appear, since these refusals come before the dialog opens and
        // before any copying starts.
        EXPECT_EQ(view.events, (QStringList{"confirm", c.event})) << c.label;
    }
    view.events.clear();
    // Has the right extension and a correct header, so it passes the quick checks. The 3000 bytes
    // after it are no database, so it fails later, once the loading dialog is already up.
    view.pickedFiles = {rawFile("damaged.db", header + QByteArray(3000, '\x07'))};
    awaitTask(utils.importDatabase());
    // Fatal, because events[3] is read below.
    ASSERT_EQ(view.events.size(), 4);
    EXPECT_EQ(view.events.mid(0, 3), (QStringList{"confirm", "loading: Importing database...", "hide"}));
    EXPECT_TRUE(view.events[3].startsWith("error: Import failed: The database file cannot be read"))
        << view.events[3].toStdString();
    // The refusal has to come before the live connection is closed, so the app can go on without a
    // restart.
    EXPECT_TRUE(liveDatabaseOpen());
    EXPECT_EQ(noteIds(t.path()), "live");
}

TEST_F(ImportExportUtilsTest, FileRestoreEndsQuietlyWhenCancelledOrLeft) {
    // Declining the confirmation ends the flow although a usable file is waiting to be picked.
    view.confirm = false;
    view.pickedFiles = {backupFile("backup.db")};
    awaitTask(utils.importDatabase());
    EXPECT_EQ(view.events, QStringList{"confirm"});

    view.confirm = true;
    view.events.clear();
    // An empty optional stands for closing the picker without a choice, which is no error and
    // shows no message.
    view.pickedFiles = {std::nullopt};
    awaitTask(utils.importDatabase());
    EXPECT_EQ(view.events, QStringList{"confirm"});

    view.events.clear();
    view.pickedFiles = {backupFile("backup2.db")};
    // The view is gone by the time the picked file comes back. The flow must then neither open a
    // dialog on it nor touch the database.
    view.goneAfter = "pick";
    awaitTask(utils.importDatabase());
    EXPECT_EQ(view.events, QStringList{"confirm"});
    EXPECT_TRUE(liveDatabaseOpen());
}

TEST_F(ImportExportUtilsTest, BackupAndFileRestoreShowTheirBytesRisingToTheWhole) {
    fillLiveDatabase();
    awaitTask(utils.exportDatabase());
    ASSERT_EQ(share.files.size(), 1);
    const QList<TransferProgress> backup = view.progressUnder("Preparing export...");
    expectRisesToTheWhole(backup, "backup");
    // The total is known before the copy ends, and it must match the size of the finished file.
    EXPECT_EQ(backup.last().total, QFileInfo(share.files[0]).size()) << "the pages copied, in bytes";

    const QString picked = work.filePath("big_backup.db");
    ASSERT_TRUE(QFile::copy(share.files[0], picked));
    const qint64 candidate = QFileInfo(picked).size();
    // The pattern matches bulk1, bulk10 to 19, bulk100 to 199 and bulk1000 to 1999, which is 1 +
    // 10 + 100 + 1000 = 1111 notes. The live data now differs from the backup, so the last check
    // can tell whether it was replaced.
    t.execute("DELETE FROM notes WHERE id LIKE 'bulk1%'");
    const qint64 notesBefore = liveNoteCount();
    view.pickedFiles = {picked};
    awaitTask(utils.importDatabase());
    ASSERT_EQ(view.events.last(), "restart");
    const QList<TransferProgress> restore = view.progressUnder("Importing database...");
    expectRisesToTheWhole(restore, "restore");
    // The backup copied aside and checked, then the current data copied beside it.
    EXPECT_GT(restore.last().total, 2 * candidate);
    // Copying and checking the backup account for two candidate sizes. The current data holds
    // fewer notes than the backup, so its copy adds at most one more.
    EXPECT_LE(restore.last().total, 3 * candidate);
    // A connection of its own is opened by path, since the restore has closed the live one.
    EXPECT_NE(fromSql<qint64>(SqlConnection::open(t.path()).scalar("SELECT COUNT(*) FROM notes").value_or(SqlValue{})),
              notesBefore);
}

TEST_F(ImportExportUtilsTest, AFailedRestoreStopsShortSaysWhyAndKeepsTheDatabase) {
    fillLiveDatabase();
    const qint64 notesBefore = liveNoteCount();
    const QByteArray header("SQLite format 3\0", 16);
    // 3 << 20 is 3145728 bytes, against 3000 in the earlier damaged file, so that the copy is long
    // enough to report progress before the check of the content fails.
    view.pickedFiles = {rawFile("damaged.db", header + QByteArray(3 << 20, '\x07'))};
    awaitTask(utils.importDatabase());
    const QList<TransferProgress> restore = view.progressUnder("Importing database...");
    ASSERT_FALSE(restore.isEmpty()) << "the copy of the picked file was shown";
    // The total also covers the steps after the copy, so a restore that fails at the check must
    // stop below it. Reaching the whole would tell the user that it had succeeded.
    EXPECT_FALSE(reachedTheWhole(restore));
    ASSERT_EQ(view.events.size(), 4);
    EXPECT_TRUE(view.events[3].startsWith("error: Import failed: The database file cannot be read"))
        << view.events[3].toStdString();
    EXPECT_TRUE(liveDatabaseOpen());
    EXPECT_EQ(liveNoteCount(), notesBefore);
}

// Adds a local HTTP server to the base fixture, so downloads run over a real connection without
// leaving the machine.
class UrlRestoreTest : public ImportExportUtilsTest {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // listening server.
    void SetUp() override { ASSERT_TRUE(server.listen()); }
    QString url(const char* path) const { return server.baseUrl().toString() + path; }
    // The place in the temporary directory where a download is stored. Tests look for it
    // afterwards because it must be gone after success, failure, cancelling or leaving the screen.
    QString downloaded() const { return QDir(temp.path()).filePath("imported_backup.db"); }
    LoopbackHttpServer server;
};

TEST_F(UrlRestoreTest, BadAddressesStayInTheDialogWithTheirError) {
    const QString invalid = "Invalid URL. Please enter a valid http or https link.";
    // Each answer is judged in the dialog that follows it: answer 0 explains dialog 1, and so on.
    // The last one, an empty optional, closes the fifth dialog and ends the flow.
    view.urlAnswers = {QString(""), QString("ftp://example.com/backup.db"), QString("no-dot-here"),
                       QString("  127.0.0.1:1/backup.db  "), std::nullopt};
    awaitTask(utils.importFromUrl());
    ASSERT_EQ(view.urlDialogs.size(), 5);
    // A dialog is recorded as the text in its field and the error under it. The first opens with
    // both empty.
    EXPECT_EQ(view.urlDialogs[0], qMakePair(QString(), QString()));
    EXPECT_EQ(view.urlDialogs[1], qMakePair(QString(), invalid));
    EXPECT_EQ(view.urlDialogs[2], qMakePair(QString("ftp://example.com/backup.db"), invalid));
    EXPECT_EQ(view.urlDialogs[3], qMakePair(QString("no-dot-here"), invalid));
    // A bare host and path is fetched over HTTPS, and the field shows the prefix.
    EXPECT_EQ(view.urlDialogs[4].first, "https://127.0.0.1:1/backup.db");
    EXPECT_TRUE(view.urlDialogs[4].second.startsWith("Import failed: ")) << view.urlDialogs[4].second.toStdString();
    // Errors of the address flow belong in the dialog, so none may also appear as a snackbar.
    EXPECT_FALSE(view.events.filter("error:").size());
    EXPECT_TRUE(liveDatabaseOpen());
}

TEST_F(UrlRestoreTest, RefusedDownloadsKeepTheLiveDatabase) {
    server.setHandler([](const LoopbackHttpServer::Request& r) {
        if (r.path() == "/missing.db") return LoopbackHttpServer::Response::text(404, "not here");
        return LoopbackHttpServer::Response::text(200, "");
    });
    // The first address fails by its HTTP status. The second downloads with status 200 but has an
    // empty body, so it gets past the transfer and is refused by the file check.
    view.urlAnswers = {url("/missing.db"), url("/empty.db"), std::nullopt};
    awaitTask(utils.importFromUrl());
    ASSERT_EQ(view.urlDialogs.size(), 3);
    EXPECT_EQ(view.urlDialogs[1].second, "Download failed: 404");
    EXPECT_EQ(view.urlDialogs[2].second, "Invalid file. Please select a .db file.");
    // The field keeps the address that failed, so the user can correct it instead of typing it
    // again.
    EXPECT_EQ(view.urlDialogs[2].first, url("/empty.db"));
    EXPECT_EQ(view.events.filter("restart").size(), 0);
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
    EXPECT_TRUE(liveDatabaseOpen());
    EXPECT_EQ(noteIds(t.path()), "live");
}

TEST_F(UrlRestoreTest, DownloadedBackupIsRestoredAndRemoved) {
    const QByteArray body = readFile(backupFile("remote.db"));
    server.respondAlways(LoopbackHttpServer::Response::text(200, body));
    view.urlAnswers = {url("/backup.db")};
    awaitTask(utils.importFromUrl());
    // There is one hide for two loading texts: the dialog changes from downloading to importing
    // without closing in between.
    EXPECT_EQ(view.events, (QStringList{"loading: Downloading database...", "loading: Importing database...", "hide",
                                        "restart"}));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].method, "GET");
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
    EXPECT_EQ(noteIds(t.path()), "restored");
}

// With and without a length announced by the server.
class UrlRestoreProgressTest : public UrlRestoreTest, public ::testing::WithParamInterface<bool> {};

TEST_P(UrlRestoreProgressTest, TheDownloadShowsItsBytesThenTheRestoreItsOwn) {
    const bool announced = GetParam();
    // The 2 << 20 zero bytes (2097152) make the body large enough for several progress reports.
    // The restore still accepts the backup with this tail behind it.
    const QByteArray body = readFile(backupFile("remote.db")) + QByteArray(2 << 20, '\0');
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        auto response = LoopbackHttpServer::Response::text(200, body);
        // Without the length header the client cannot know the total until the reply has ended.
        response.omitContentLength = !announced;
        return response;
    });
    view.urlAnswers = {url("/backup.db")};
    awaitTask(utils.importFromUrl());
    ASSERT_EQ(view.events.last(), "restart");
    const QList<TransferProgress> download = view.progressUnder("Downloading database...");
    ASSERT_FALSE(download.isEmpty());
    // The closing report carries the full size as its total in both variants, even when the server
    // announced none.
    EXPECT_EQ(download.last(), (TransferProgress{body.size(), body.size()}));
    // Stops one short of the last report, which was checked above. In the earlier ones a total of
    // 0 means that the length is not known, and the bytes done must not fall.
    for (qsizetype i = 0; i + 1 < download.size(); ++i) {
        EXPECT_EQ(download[i].total, announced ? body.size() : 0) << "report " << i;
        EXPECT_LE(download[i].done, download[i + 1].done) << "report " << i;
    }
    expectRisesToTheWhole(view.progressUnder("Importing database..."), "restore of the download");
    EXPECT_EQ(noteIds(t.path()), "restored");
}

// Runs the test twice, with false and with true as the parameter.
INSTANTIATE_TEST_SUITE_P(Length, UrlRestoreProgressTest, ::testing::Bool());

TEST_F(UrlRestoreTest, ACutDownloadStopsShortInTheDialogWithItsCause) {
    const QByteArray body = readFile(backupFile("remote.db")) + QByteArray(1 << 20, '\0');
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        auto response = LoopbackHttpServer::Response::text(200, body);
        // The reply announces the full length, but the connection ends after half of the body.
        response.behaviour = LoopbackHttpServer::Behaviour::truncate;
        return response;
    });
    view.urlAnswers = {url("/backup.db"), std::nullopt};
    awaitTask(utils.importFromUrl());
    ASSERT_EQ(view.urlDialogs.size(), 2);
    // The network layer notices the cut itself, or ends the reply as if whole: then the
    // announced length tells.
    const QRegularExpression cause(QString("^Import failed: (The connection to the server failed|The download ended after %1 of %2 bytes)$")
                                       .arg(body.size() / 2)
                                       .arg(body.size()));
    EXPECT_TRUE(cause.match(view.urlDialogs[1].second).hasMatch()) << view.urlDialogs[1].second.toStdString();
    EXPECT_FALSE(reachedTheWhole(view.progressUnder("Downloading database...")));
    // The import dialog was never reached, so no part of a cut file is handed to the restore.
    EXPECT_TRUE(view.progressUnder("Importing database...").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
    EXPECT_EQ(noteIds(t.path()), "live");
}

// Each round comes back to the address dialog with its reason; nothing is kept and the
// live database stays open.
TEST_F(UrlRestoreTest, UnsafeSlowOrHugeDownloadsAreGivenUp) {
    // Only the server that never answers meets the short wait: the other rounds end by what
    // the server sends, and a short wait would race them on a loaded machine.
    const auto limitedTo = [this](std::chrono::milliseconds wait) {
        // Builds a second utils object on the same view and store, with its own waiting time and a
        // size limit of 64 * 1024 = 65536 bytes.
        return std::make_unique<ImportExportUtils>(
            view,
            ImportExportUtils::Dependencies{&t.db(), &projects, &exporter, &network, &share, [this] { return temp.path(); }, {},
                                            BackupDownloader::Limits{wait, 64 * 1024}},
            lookupL10n("en"));
    };
    const QByteArray header("SQLite format 3\0", 16);
    server.setHandler([&](const LoopbackHttpServer::Request& r) {
        if (r.path() == "/stalled.db") return LoopbackHttpServer::Response::stalled();
        // The header and 200 * 1024 bytes make 204816, well over the limit of 65536, and the
        // announced length already tells so.
        if (r.path() == "/huge.db") return LoopbackHttpServer::Response::text(200, header + QByteArray(200 * 1024, 'x'));
        // The same body without a length, so the limit can be noticed only by counting the bytes
        // as they arrive.
        if (r.path() == "/unannounced.db") {
            auto response = LoopbackHttpServer::Response::text(200, header + QByteArray(200 * 1024, 'x'));
            response.omitContentLength = true;
            return response;
        }
        // Any other path redirects to a plain http address on another host, which the flow must
        // refuse to follow.
        auto away = LoopbackHttpServer::Response::text(302, "");
        away.headers.append({QByteArray("Location"), QByteArray("http://example.com/backup.db")});
        return away;
    });
    view.urlAnswers = {url("/stalled.db"), std::nullopt};
    // The temporary object lives to the end of the full expression, so it outlasts the flow
    // awaited inside it.
    awaitTask(limitedTo(std::chrono::milliseconds(400))->importFromUrl());
    view.urlAnswers = {url("/huge.db"), url("/unannounced.db"), url("/redirect.db"), std::nullopt};
    awaitTask(limitedTo(std::chrono::seconds(30))->importFromUrl());
    // Two flows add up here: the first opens two dialogs, the second four. Dialog 2 is therefore
    // the fresh opening of the second flow, and the errors stand in 1, 3, 4 and 5.
    ASSERT_EQ(view.urlDialogs.size(), 6);
    EXPECT_EQ(view.urlDialogs[1].second, "Import failed: The server did not answer within 0.4 s");
    EXPECT_EQ(view.urlDialogs[3].second, "Import failed: The file is larger than 64 KiB");
    EXPECT_EQ(view.urlDialogs[4].second, "Import failed: The file is larger than 64 KiB");
    EXPECT_EQ(view.urlDialogs[5].second, "Import failed: The address redirects to one that is not secure");
    // Every address was asked for and nothing else. The network layer may send a GET once
    // more when the connection it reused closes under it, so addresses are counted, not
    // requests; and the stalled one may be read by this server only after its wait ended.
    const auto asked = [this] {
        QSet<QByteArray> targets;
        for (const auto& request : server.requests()) targets.insert(request.target);
        return targets;
    };
    const QSet<QByteArray> expected{"/stalled.db", "/huge.db", "/unannounced.db", "/redirect.db"};
    // Waits up to five seconds while events keep running, so the server can still read a late
    // request. The comparison after it is repeated so that a failure prints both sets.
    EXPECT_TRUE(QTest::qWaitFor([&] { return asked() == expected; }, 5000));
    EXPECT_EQ(asked(), expected);
    EXPECT_EQ(view.events.filter("restart").size(), 0);
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
    EXPECT_EQ(noteIds(t.path()), "live");
}

TEST_F(UrlRestoreTest, CancellingTheDownloadGoesBackToTheAddress) {
    const QByteArray body = readFile(backupFile("remote.db"));
    server.setHandler([&](const LoopbackHttpServer::Request&) {
        auto response = LoopbackHttpServer::Response::text(200, body);
        response.behaviour = LoopbackHttpServer::Behaviour::trickle;  // half of it, then nothing
        return response;
    });
    // Cancelling is tied to the arrival of the request plus 100 ms, not to the start of the flow,
    // so that the download is under way and the view already holds its cancel callback.
    QObject::connect(&server, &LoopbackHttpServer::requestReceived, &server, [&] {
        QTimer::singleShot(100, &server, [&] {
            ASSERT_TRUE(view.cancelLoading);
            view.cancelLoading();
        });
    });
    view.urlAnswers = {url("/backup.db"), std::nullopt};
    awaitTask(utils.importFromUrl());
    EXPECT_EQ(view.events, (QStringList{"loading: Downloading database...", "hide"}));
    ASSERT_EQ(view.urlDialogs.size(), 2);
    // The address comes back without an error under it, because cancelling is the user's own
    // choice and no failure.
    EXPECT_EQ(view.urlDialogs[1], qMakePair(url("/backup.db"), QString()));
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
    EXPECT_EQ(noteIds(t.path()), "live");
}

TEST_F(UrlRestoreTest, LeavingTheScreenDuringTheDownloadDeletesIt) {
    const QByteArray body = readFile(backupFile("remote.db"));
    server.setHandler([this, body](const LoopbackHttpServer::Request&) {
        // The view goes away after the request arrives but before the reply is sent, so the flow
        // finds it gone when the download ends.
        view.shown = false;
        return LoopbackHttpServer::Response::text(200, body);
    });
    view.urlAnswers = {url("/backup.db")};
    awaitTask(utils.importFromUrl());
    // Not even a hide is recorded: once the view is gone, the flow makes no further call on it,
    // yet it still deletes its file.
    EXPECT_EQ(view.events, QStringList{"loading: Downloading database..."});
    EXPECT_FALSE(QFileInfo::exists(downloaded()));
    EXPECT_TRUE(liveDatabaseOpen());
}

class ProjectImportFlowTest : public ImportExportUtilsTest {
protected:
    // Creates the project with two notes in the live database and exports it without recordings.
    // The project stays there, so tests that compare counts must take them after calling this.
    QString archive() {
        awaitTask(projects.createProject("Source", "#123456", "💡", std::nullopt, QString("src")));
        for (const char* id : {"a", "b"}) {
            VoiceNote n;
            n.id = id;
            n.transcript = QString("text");
            n.createdAt = t.now();
            n.projectId = QString("src");
            awaitTask(notes.saveNote(n));
        }
        return *awaitTask(exporter.exportProject("src", false)).filePath;
    }
    // A real archive whose notes list is `notesJson`.
    QString archiveWithNotes(const QByteArray& notesJson) {
        // The members of a real archive are copied unchanged apart from notes.json, so a refusal
        // can come from the notes list alone.
        const ZipArchiveReader real = ZipArchiveReader::decode(readFile(archive()));
        ZipArchiveWriter writer;
        for (const auto& member : real.members())
            writer.add(member.name, member.name == "notes.json" ? notesJson : member.bytes);
        return rawFile("broken.zip", writer.encode());
    }
};

TEST_F(ProjectImportFlowTest, ImportsIntoANewOrAnExistingProject) {
    const QString zip = archive();
    // The archive is queued twice, once for each of the two imports below.
    view.pickedFiles = {zip, zip};
    awaitTask(utils.importProject());
    EXPECT_EQ(view.pickExtensions, QStringList{"zip"});
    // Fatal, because the offered archive is dereferenced in the next lines.
    ASSERT_TRUE(view.offeredArchive);
    EXPECT_EQ(view.offeredArchive->projectName, "Source");
    EXPECT_EQ(view.offeredArchive->notesCount, 2);
    QStringList offered;
    for (const auto& p : view.offeredProjects) offered << p.id;
    EXPECT_TRUE(offered.contains("src"));
    EXPECT_TRUE(offered.contains("system-scratchpad-project"));
    EXPECT_EQ(view.events, (QStringList{"loading: Importing project...", "hide",
                                        "success: Project 'Source' imported with 2 notes"}));

    awaitTask(projects.createProject("Target", "#123456", "📁", std::nullopt, QString("target")));
    view.events.clear();
    // Choosing an existing project sends the notes there, and the success message then names that
    // project instead of the one in the archive.
    view.importTarget = QString("target");
    awaitTask(utils.importProject());
    EXPECT_EQ(view.events.last(), "success: Project 'Target' imported with 2 notes");
    EXPECT_EQ(awaitTask(notes.getNotesByProject(QString("target"))).size(), 2);
}

TEST_F(ProjectImportFlowTest, TheImportCountsItsRecordingsAndNotes) {
    awaitTask(projects.createProject("Voice", "#123456", "🎙", std::nullopt, QString("voice")));
    for (const char* id : {"r1", "r2", "plain"}) {
        VoiceNote n;
        n.id = id;
        n.transcript = QString("text");
        n.createdAt = t.now();
        n.projectId = QString("voice");
        // Wrapped in QByteArray so that the text is compared. Two bare char pointers would be
        // compared by address.
        if (QByteArray(id) != "plain") n.audioPath = rawFile(QString(id) + ".m4a", QByteArray(5000, '\3'));
        awaitTask(notes.saveNote(n));
    }
    view.pickedFiles = {*awaitTask(exporter.exportProject("voice", true)).filePath};
    awaitTask(utils.importProject());
    ASSERT_EQ(view.events.last(), "success: Project 'Voice' imported with 3 notes");
    const QList<TransferProgress> reports = view.progressUnder("Importing project...");
    expectRisesToTheWhole(reports, "project import");
    // The total counts things, not bytes: 2 recordings + 3 notes = 5. The note without audio
    // counts once, the other two count twice.
    EXPECT_EQ(reports.last().total, 5) << "two recordings and three notes";
    EXPECT_EQ(reports.last().unit, TransferProgress::Unit::items);
}

TEST_F(ProjectImportFlowTest, AMalformedArchiveSaysWhyAndAddsNothing) {
    // One entry of the notes list is not a note.
    const QString broken = archiveWithNotes("[{\"id\": \"a\"}, 5]");
    // Taken after the archive was built, since building it adds a project and two notes to the
    // live database.
    const qint64 notesBefore = liveNoteCount();
    const qint64 projectsBefore = fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM projects"));
    view.pickedFiles = {broken};
    awaitTask(utils.importProject());
    // Elements are numbered from 0, so the message names the second entry, the 5, as element 1.
    EXPECT_EQ(view.events.last(), "error: Import failed: notes.json element 1 must be an object");
    EXPECT_FALSE(reachedTheWhole(view.progressUnder("Importing project...")));
    EXPECT_EQ(liveNoteCount(), notesBefore);
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM projects")), projectsBefore);
}

// In a German interface the same refusal is told in German, never in the service's words.
TEST_F(ProjectImportFlowTest, AMalformedArchiveIsToldInTheLanguageOfTheInterface) {
    // The list is replaced by a single object, so the file as a whole has the wrong shape, not one
    // of its entries.
    const QString broken = archiveWithNotes("{\"id\": \"a\"}");
    // The exporter gets its texts through a function of its own, so it is switched to German along
    // with the utils object below.
    exporter.setTexts([] { return lookupL10n("de"); });
    ImportExportUtils german(view, utilsDependencies(), lookupL10n("de"));
    view.pickedFiles = {broken};
    awaitTask(german.importProject());
    EXPECT_EQ(view.events.last(), "error: Import fehlgeschlagen: notes.json ist nicht wie in einem Projektarchiv aufgebaut");
}

TEST_F(ProjectImportFlowTest, RefusalsAndCancellations) {
    // Refused before the loading dialog opens, so the error is the sole event.
    view.pickedFiles = {rawFile("notes.zip", "not a zip")};
    awaitTask(utils.importProject());
    EXPECT_EQ(view.events, QStringList{"error: Invalid project archive"});

    const QString zip = archive();
    const qint64 before = fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes"));
    view.events.clear();
    view.pickedFiles = {zip};
    // An empty optional means that the user left the choice of project. The flow ends without an
    // event, not even a loading dialog.
    view.importTarget = std::nullopt;
    awaitTask(utils.importProject());
    EXPECT_TRUE(view.events.isEmpty());

    view.pickedFiles = {zip};
    // An id that no project has, as when the project is deleted while the choice is still open.
    // The import must fail instead of creating it.
    view.importTarget = QString("deleted-meanwhile");
    awaitTask(utils.importProject());
    EXPECT_EQ(view.events.last(), QString("error: Import failed: The target project does not exist"));

    view.events.clear();
    view.pickedFiles = {zip};
    // A choice is made this time, but the view is gone right after it, so the import does not
    // begin.
    view.importTarget = QString();
    view.goneAfter = "target";
    awaitTask(utils.importProject());
    EXPECT_TRUE(view.events.isEmpty());
    // Compared once for the three attempts above: neither leaving, a vanished project nor a
    // vanished view may add notes.
    EXPECT_EQ(fromSql<qint64>(t.scalar("SELECT COUNT(*) FROM notes")), before);
}

}  // namespace
}  // namespace quillora::test
