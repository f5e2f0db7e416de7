// A second process over a test's database: unlocks the vault, locks or unlocks one
// project, and after a given number of notes waits on its standard input until the test
// kills it, so the run stops at a known point with no chance to clean up.
//
//   vault_child DB_PATH PASSWORD lock|unlock PROJECT_ID STOP_AFTER
#include <QCoreApplication>
#include <QMap>
#include <cstdio>
#include <qcoro/qcorotask.h>

#include "core/database/app_database.h"
#include "core/services/security/secure_storage.h"
#include "core/services/security/vault_service.h"

namespace {

class MemoryStorage : public quillora::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString& key) override {
        if (!values.contains(key)) co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<void> write(const QString& key, const QString& value) override {
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(const QString& key) override {
        values.remove(key);
        co_return;
    }
    QMap<QString, QString> values;
};

QCoro::Task<int> run(QStringList args) {
    const QString path = args.at(1);
    quillora::AppDatabase db([path] { return path; });
    quillora::VaultService vault(db, std::make_shared<MemoryStorage>());
    if (!co_await vault.unlock(args.at(2))) co_return 2;
    const int stopAfter = args.at(5).toInt();
    int written = 0;
    vault.setNoteWrittenObserver([&](const QString&) {
        std::printf("written %d\n", ++written);
        std::fflush(stdout);
        if (written == stopAfter) std::getchar();  // the test kills the process here
    });
    if (args.at(3) == QLatin1String("lock"))
        co_await vault.lockProject(args.at(4));
    else
        co_await vault.removeProjectLock(args.at(4));
    std::printf("finished\n");
    co_return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) return 64;
    return QCoro::waitFor(run(args));
}
