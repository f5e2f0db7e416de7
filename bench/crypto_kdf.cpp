// Prints the time of one Argon2id derivation with the sync parameters (3 passes,
// 64 MiB, 4 lanes), on the calling thread and awaited from a worker, and the
// throughput of sealing and opening with the device key and the sync blob format.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "core/services/security/device_crypto_service.h"
#include "core/services/sync/sync_crypto.h"
#include "support/await_task.h"

using namespace quillora;

namespace {

// Times the key derivation first, then counts how many seal and open calls fit into about a second
// for each format and size. The results of the timed calls are dropped, since only their duration
// matters. Both parts run one after the other on the main thread, and one derivation is handed to
// a worker and awaited.
double millis(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void deriveTimes() {
    const QByteArray salt = SyncCrypto::generateSalt();
    constexpr int rounds = 5;
    // Larger than any real time, so the first round always replaces it.
    double best = 1e12;
    double sum = 0;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        SyncCrypto::deriveKekBlocking(QStringLiteral("correct horse battery staple"), salt);
        const double ms = millis(t);
        best = std::min(best, ms);
        sum += ms;
    }
    std::printf("argon2id t=3 m=64MiB p=4 (calling thread): best %.1f ms, mean %.1f ms over %d runs\n", best,
                sum / rounds, rounds);
    // This figure also holds the way to the worker and back, which the rounds above don't have.
    QElapsedTimer t;
    t.start();
    test::awaitTask(SyncCrypto::deriveKekFromPassphrase(QStringLiteral("correct horse battery staple"), salt));
    std::printf("argon2id awaited from a worker thread: %.1f ms\n", millis(t));
}

template <class F>
void throughput(const char* name, qsizetype bytesPerCall, F&& f) {
    int calls = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1000) {
        f();
        ++calls;
    }
    const double seconds = millis(t) / 1000.0;
    std::printf("%-44s %9.0f ops/s %9.1f MiB/s\n", name, calls / seconds,
                static_cast<double>(calls) * static_cast<double>(bytesPerCall) / seconds / (1024.0 * 1024.0));
}

void sealOpenThroughput() {
    const auto device = DeviceCryptoService::fromSecret(QStringLiteral("bench-device-secret"));
    const QString apiKey(51, QLatin1Char('k'));
    // Sealed once up front, so the open figure holds no sealing.
    const QString sealed = *device->encryptValue(apiKey);
    throughput("device seal (51-character API key)", apiKey.size(), [&] { device->encryptValue(apiKey); });
    throughput("device open (51-character API key)", apiKey.size(), [&] { device->decryptValue(sealed); });

    const QByteArray key = SyncCrypto::generateMasterKey();
    // Both directions are counted by the size of the plain bytes, which keeps their MiB/s
    // comparable.
    for (const qsizetype size : {qsizetype(1024), qsizetype(64 * 1024), qsizetype(1024 * 1024)}) {
        const QByteArray plain(size, 'p');
        const QByteArray blob = SyncCrypto::encryptBytes(key, plain);
        const QByteArray label = QByteArray::number(size / 1024) + " KiB";
        throughput(("sync seal " + label).constData(), size, [&] { SyncCrypto::encryptBytes(key, plain); });
        throughput(("sync open " + label).constData(), size, [&] { SyncCrypto::decryptBytes(blob, key); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    deriveTimes();
    sealOpenThroughput();
    return 0;
}
