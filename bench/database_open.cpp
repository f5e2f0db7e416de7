// Opens a database holding 100,000 notes and prints how long opening (with the
// schema check) and an upgrade from version 13 take, and the file sizes.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

#include "core/database/app_database.h"
#include "support/await_task.h"

using namespace quillora;

namespace {

// Fills a fresh database in a temporary folder, then times two openings of that same file. The
// first finds the current schema; before the second the stored version is set back, so the upgrade
// runs over all the notes. The steps depend on this order, as each uses the file the last one
// left.
constexpr int kNotes = 100'000;

// Gives the same text for the same i, from 40 to 119 words long. Stepping by 13 through 15 words
// reaches each of them before repeating: i = 0 begins "meeting deadline invoice".
QString sentence(int i) {
    static const QStringList words{"meeting", "budget", "call", "tomorrow", "project", "idea", "shopping", "client",
                                   "review", "draft", "holiday", "invoice", "design", "deadline", "note"};
    QStringList out;
    for (int w = 0; w < 40 + i % 80; ++w) out << words[(i * 7 + w * 13) % words.size()];
    return out.join(' ');
}

void fill(const QString& path) {
    SqlConnection c = SqlConnection::open(path);
    // SQLite keeps this mode in the file, so later connections use it too.
    c.executeScript("PRAGMA journal_mode=WAL");
    AppDatabase db([path] { return path; });
    test::awaitTask(db.getSetting("warm-up"));
    test::awaitTask(db.run([](const SqlConnection& conn) {
        conn.transaction([&] {
            Statement st = conn.prepare("INSERT INTO notes (id, title, transcript_raw, recorded_at) VALUES (?, ?, ?, ?)");
            for (int i = 0; i < kNotes; ++i) {
                st.bindAll({QUuid::createUuid().toString(QUuid::WithoutBraces), "Note " + QString::number(i),
                            sentence(i), qint64(1'600'000'000 + i * 60)});
                st.execute();
                st.reset();
            }
        });
    }));
    // Moves the notes from the write-ahead log into the main file, whose size is printed next.
    test::awaitTask(db.checkpoint());
}

double openMs(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    AppDatabase db([path] { return path; });
    // The value doesn't matter; once the read is answered, the database must be open.
    test::awaitTask(db.getSetting("anything"));
    return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath("quillora.db");
    QElapsedTimer fillTimer;
    fillTimer.start();
    fill(path);
    std::printf("filled %d notes in %.0f ms\n", kNotes, fillTimer.nsecsElapsed() / 1e6);
    std::printf("file size: %.1f MiB\n", QFileInfo(path).size() / 1048576.0);
    std::printf("open at version 24: %.1f ms\n", openMs(path));

    {
        // Upgrading from 13 includes the rebuild of notes and two full-text rebuilds.
        SqlConnection c = SqlConnection::open(path);
        // Changes only the version number, not the tables. The block closes this connection before
        // the timed opening.
        c.setUserVersion(13);
    }
    std::printf("open and migrate from version 13: %.1f ms\n", openMs(path));
    std::printf("file size after the upgrade: %.1f MiB (wal %.1f MiB)\n", QFileInfo(path).size() / 1048576.0,
                QFileInfo(path + "-wal").size() / 1048576.0);
    return 0;
}
