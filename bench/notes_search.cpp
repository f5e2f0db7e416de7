// Fills 100,000 notes of realistic length and prints insert throughput, the latency of
// the first page of the notes list, and search latencies (median of repeated runs) for a
// rare, a mid-frequency and a very common term and a prefix, next to a bare FTS5 query.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "core/database/app_database.h"
#include "core/database/daos/notes_dao.h"
#include "support/await_task.h"

using namespace quillora;

namespace {

constexpr int kNotes = 100'000;
constexpr int kRuns = 15;

// Word frequencies roughly like speech: a few very common words, a long tail of rare ones.
QString transcript(QRandomGenerator& random, int index) {
    static const QStringList common{"the", "and", "meeting", "today", "we", "need", "to", "call", "about", "project"};
    static const QStringList mid{"budget", "invoice", "holiday", "design", "review", "client", "deadline", "draft"};
    QStringList words;
    const int length = 30 + int(random.bounded(400));
    for (int w = 0; w < length; ++w) {
        const quint32 roll = random.bounded(100);
        if (roll < 70)
            words << common[random.bounded(common.size())];
        else if (roll < 72)
            words << mid[random.bounded(mid.size())];
        else
            words << QStringLiteral("w%1").arg(random.bounded(50'000));
    }
    // Five notes, none of them archived (every tenth note is).
    if (index % 20'000 == 7) words << QStringLiteral("zanzibar");
    return words.join(' ');
}

double medianMs(const std::function<void()>& run) {
    QList<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A path given as the first argument keeps the filled database for a look afterwards.
    QTemporaryDir dir;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("quillora.db");
    AppDatabase db([path] { return path; });

    QElapsedTimer timer;
    timer.start();
    test::awaitTask(db.run([](const SqlConnection& c) {
        QRandomGenerator random(42);
        c.transaction([&] {
            for (int i = 0; i < kNotes; ++i) {
                NotesCompanion note = NotesCompanion::insert(QUuid::createUuid().toString(QUuid::WithoutBraces));
                note.title = QStringLiteral("Note %1").arg(i);
                note.transcriptRaw = transcript(random, i);
                note.recordedAt = QDateTime::fromSecsSinceEpoch(1'600'000'000 + qint64(i) * 60);
                note.isArchived = i % 10 == 0;
                NotesDao::insertNote(c, note);
            }
        });
    }));
    const double insertMs = timer.nsecsElapsed() / 1e6;
    std::printf("inserted %d notes in %.0f ms (%.0f notes/s)\n", kNotes, insertMs, kNotes / (insertMs / 1000));

    const double firstPage = medianMs([&] {
        test::awaitTask(db.run([](const SqlConnection& c) {
            return c.select(AppDatabase::notes(), "SELECT * FROM notes WHERE is_archived = 0 AND trashed_at IS NULL "
                                                  "ORDER BY is_pinned DESC, recorded_at DESC LIMIT 50");
        }));
    });
    std::printf("list first page (50 notes): %.2f ms\n", firstPage);
    const double fullList = medianMs([&] { test::awaitTask(db.getActiveNotes()); });
    std::printf("list all active notes: %.1f ms\n", fullList);

    const QList<std::pair<const char*, QString>> queries{
        {"rare", "zanzibar"}, {"mid-frequency", "invoice"}, {"very common", "meeting"}, {"prefix", "dead"}};
    for (const auto& [kind, query] : queries) {
        int found = 0;
        const double search = medianMs([&] { found = int(test::awaitTask(db.searchNotes(query)).size()); });
        const QString match = NotesDao::escapeFtsQuery(query);
        const double bare = medianMs([&] {
            test::awaitTask(db.run([match](const SqlConnection& c) {
                QStringList ids;
                c.query("SELECT id FROM notes_fts WHERE notes_fts MATCH ? ORDER BY bm25(notes_fts) LIMIT 200", {match},
                        [&](const Statement& st) { ids << fromSql<QString>(st.column(0)); });
                return ids;
            }));
        });
        std::printf("search %-13s \"%s\": %.2f ms (%d notes), bare FTS5: %.2f ms, ratio %.2f\n", kind,
                    qPrintable(query), search, found, bare, search / bare);
    }
    return 0;
}
