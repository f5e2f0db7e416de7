// Syncs 100,000 rows (notes with their tags, links and tasks) from one client to another
// through the loopback backend, which answers at most 1,000 rows per select as the hosted
// service does, and prints the rows per second of the push and of the pull and the number
// of requests of each, next to an anchor measured in the same process: writing the same
// rows into a bare store.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

#include "core/database/daos/sync_dao.h"
#include "core/services/sync/backend_client.h"
#include "core/services/sync/sync_key_source.h"
#include "core/services/sync/sync_pusher.h"
#include "core/services/sync/sync_service.h"
#include "servers/loopback_backend_server.h"
#include "support/task_waiter.h"
#include "support/test_database.h"

using namespace quillora;
using namespace quillora::test;

namespace {

// The number of notes can be given as the first argument (a smaller run for profiling);
// 28,557 notes make 100,000 rows.
int kNotes = 28'557;
constexpr int kTags = 50;
constexpr int kLinksPerNote = 2;
constexpr int kTaskEvery = 2;  // every second note has a task

// Fills a store the way a long-used device looks: every note with a transcript, tags and
// for half of them a task. Returns the number of rows that sync carries.
int fill(AppDatabase& db) {
    return TaskWaiter::wait(db.run([](const SqlConnection& c) {
        int rows = 0;
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1'750'000'000);
        c.transaction([&] {
            for (int t = 0; t < kTags; ++t) {
                TagsCompanion tag = TagsCompanion::insert(QStringLiteral("tag-%1").arg(t), QStringLiteral("tag %1").arg(t));
                SyncDao::writeTag(c, tag);
                ++rows;
            }
            for (int i = 0; i < kNotes; ++i) {
                const QString id = QStringLiteral("note-%1").arg(i);
                NotesCompanion note = NotesCompanion::insert(id);
                note.title = QStringLiteral("Note %1").arg(i);
                note.transcriptRaw = QStringLiteral("We need to call the client about the draft budget before the holiday. ")
                                         .repeated(6);
                note.recordedAt = base.addSecs(i * 60);
                note.createdAt = base.addSecs(i * 60);
                note.updatedAt = base.addSecs(i * 60);
                SyncDao::writeNote(c, note);
                ++rows;
                for (int l = 0; l < kLinksPerNote; ++l) {
                    NoteTagsCompanion link =
                        NoteTagsCompanion::insert(id, QStringLiteral("tag-%1").arg((i + l * 7) % kTags));
                    SyncDao::writeNoteTag(c, link);
                    ++rows;
                }
                if (i % kTaskEvery == 0) {
                    TasksCompanion task = TasksCompanion::insert(QStringLiteral("task-%1").arg(i), id,
                                                                 QStringLiteral("Follow up %1").arg(i));
                    task.createdAt = base.addSecs(i * 60);
                    task.updatedAt = base.addSecs(i * 60);
                    SyncDao::writeTask(c, task);
                    ++rows;
                }
            }
        });
        return rows;
    }));
}

// The machine is shared: the figures mean little without the load they were taken under.
QByteArray machineLoad() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return "unknown";
    return file.readLine().split(' ').mid(0, 3).join(' ');
}

double seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

class HeldKey : public SyncKeySource {
public:
    QCoro::Task<std::optional<QByteArray>> loadFromKeychain() override {
        std::optional<QByteArray> key = QByteArray(32, '\x5a');
        co_return key;
    }
};

// One installation: its store, backend client and engine, signed in with its own token.
struct Device {
    Device(LoopbackBackendServer& server, const QString& token)
        : client(BackendConfig{server.baseUrl(), LoopbackBackendServer::anonKey},
                 [token] { return std::optional<BackendSession>(BackendSession{QStringLiteral("alice"), token}); }),
          service(store.db(), keys, client) {
        server.addUser(token, QStringLiteral("alice"));
        client.setTimeout(std::chrono::minutes(10));
    }
    TestDatabase store;
    HeldKey keys;
    BackendClient client;
    SyncService service;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1) kNotes = std::max(1, QString::fromLocal8Bit(argv[1]).toInt());
    const QByteArray loadAtStart = machineLoad();
    LoopbackBackendServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "the loopback backend could not listen\n");
        return 1;
    }
    Device sender(server, QStringLiteral("token-sender"));
    Device receiver(server, QStringLiteral("token-receiver"));

    // Anchor: the same rows written into a bare store, in one transaction.
    TestDatabase anchorStore;
    QElapsedTimer timer;
    timer.start();
    const int rows = fill(anchorStore.db());
    const double anchor = rows / seconds(timer);
    fill(sender.store.db());

    // The push alone: every step of a run's push half.
    SyncPusher pusher(sender.store.db(), sender.client);
    const QByteArray key = *TaskWaiter::wait(sender.keys.loadFromKeychain());
    server.clearRequests();
    timer.restart();
    int pushed = TaskWaiter::wait(pusher.pushProjects(key));
    pushed += TaskWaiter::wait(pusher.pushTags(key));
    pushed += TaskWaiter::wait(pusher.pushNotes(key));
    pushed += TaskWaiter::wait(pusher.pushNoteTags());
    pushed += TaskWaiter::wait(pusher.pushTasks(key));
    const double pushTime = seconds(timer);
    const qsizetype pushRequests = server.requests().size();
    qsizetype largestPush = 0;
    for (const auto& r : server.requests()) largestPush = std::max(largestPush, r.body.size());
    server.clearRequests();

    // The receiver has nothing to send: its run is all pull.
    timer.restart();
    const SyncReport pulled = TaskWaiter::wait(receiver.service.syncNow());
    const double pullTime = seconds(timer);
    const qsizetype pullRequests = server.requests().size();
    if (pulled.error || pulled.pulled != rows || pushed != rows) {
        std::fprintf(stderr, "sync went wrong: pushed %d, pulled %d of %d rows, error %s\n", pushed, pulled.pulled, rows,
                     pulled.error ? qPrintable(*pulled.error) : "none");
        return 1;
    }
    std::printf("machine load (1, 5, 15 min averages) at the start: %s, at the end: %s\n", loadAtStart.constData(),
                machineLoad().constData());
    std::printf("rows: %d (%d notes, %d tags, %d links, %d tasks)\n", rows, kNotes, kTags, kNotes * kLinksPerNote,
                (kNotes + kTaskEvery - 1) / kTaskEvery);
    std::printf("anchor, bare local writes: %.0f rows/s\n", anchor);
    std::printf("backend row limit per select: %d\n", server.maxRows());
    std::printf("push: %.0f rows/s (%.2f s), ratio to anchor %.3f, %lld requests (largest body %lld bytes)\n",
                pushed / pushTime, pushTime, pushed / pushTime / anchor, (long long)pushRequests, (long long)largestPush);
    std::printf("pull: %.0f rows/s (%.2f s), ratio to anchor %.3f, %lld requests\n", pulled.pulled / pullTime, pullTime,
                pulled.pulled / pullTime / anchor, (long long)pullRequests);
    return 0;
}
